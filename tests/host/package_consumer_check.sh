#!/usr/bin/env bash
# Installs a build tree into a prefix of its own and builds a small host
# against it with find_package(HeliodrumScan): the installed package alone
# must be enough to compile, link and run a host that uses the host library.
#
# usage: package_consumer_check.sh x86|x64 <build tree> <toolchain file> <work folder>
check="package consumer"
. "$(dirname "${BASH_SOURCE[0]}")/installed_package.sh" "$@"

for file in bin/ScanServer-$arch.exe bin/heliodrum-scan.exe lib/libheliodrum_host.a \
            include/heliodrum/host/list/plugin_list.h include/heliodrum/toolkit/pipe_protocol.h \
            include/heliodrum/third_party/nlohmann/json.hpp share/heliodrum/plugin-list.schema.json \
            lib/cmake/HeliodrumScan/HeliodrumScanConfig.cmake lib/cmake/HeliodrumScan/HeliodrumScanTargets.cmake; do
  [ -f "$prefix/$file" ] || fail "the prefix lacks $file"
done
# every header the installed host headers include is installed too
missing=$(grep -rhoE '#include "[^"]+"' "$prefix/include/heliodrum" | sed 's/#include "\(.*\)"/\1/' | sort -u |
          while read -r header; do [ -f "$prefix/include/heliodrum/$header" ] || echo "$header"; done)
[ -z "$missing" ] || fail "installed headers include what is not installed: $missing"

build_consumer "$here/package_consumer" "$work/consumer"

. "$root/tools/wine-env.sh"
loader=$(wine_loader "$arch") || fail "unknown architecture $arch"
output=$(timeout 120 "$loader" "$work/consumer/package_consumer.exe" </dev/null 2>/dev/null | tr -d '\r')
expected="arch $arch
entries 1, skipped 0, first clap C:\\x.clap ok
linux /p/drive_c/x.clap"
[ "$output" = "$expected" ] || fail "the consumer printed:
$output
instead of:
$expected"
echo "package consumer: installed into $prefix, found, linked and ran"
