#!/usr/bin/env bash
# heliodrum_scan.dll as a host in another language meets it: installs a build
# tree into a prefix of its own, checks what the C interface installs (the
# DLL's export table holds exactly the header's functions, undecorated, and
# it imports no compiler runtime; the header compiles alone as C89, C99 and
# C++; the MSVC import library names the same functions), builds a client
# written in C against the installed package, and runs it on copies of the
# test plug-ins (a scan through the callback, a polled scan it cancels).
#
# usage: c_client_check.sh x86|x64 <build tree> <toolchain file> <work folder>
check="c client check"
. "$(dirname "${BASH_SOURCE[0]}")/installed_package.sh" "$@"
case $arch in
  x64) triple=x86_64-w64-mingw32 msvc_target=x86_64-pc-windows-msvc ;;
  x86) triple=i686-w64-mingw32 msvc_target=i686-pc-windows-msvc ;;
  *) fail "unknown architecture $arch" ;;
esac
for file in bin/heliodrum_scan.dll bin/ScanServer-$arch.exe include/heliodrum_scan.h lib/libheliodrum_scan.dll.a \
            lib/heliodrum_scan.lib lib/heliodrum_scan.def; do
  [ -f "$prefix/$file" ] || fail "the prefix lacks $file"
done
header=$prefix/include/heliodrum_scan.h
dll=$prefix/bin/heliodrum_scan.dll

# The export table: exactly the functions the header declares and the .def
# names, undecorated.
declared=$(grep -oE 'heliodrum_(scan|list)_[a-z_0-9]+\(' "$header" | tr -d '(' | sort -u)
defined=$(sed -n '/^EXPORTS/,$p' "$prefix/lib/heliodrum_scan.def" | tail -n +2 | awk 'NF {print $1}' | sort)
exported=$("$triple-objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
           sed -n 's/^\s*\[\s*[0-9]*\] //p' | sort)
[ -n "$exported" ] || fail "no export table in $dll"
[ "$declared" = "$defined" ] || fail "the .def file and the header name other functions:
$(diff <(echo "$declared") <(echo "$defined"))"
[ "$exported" = "$declared" ] || fail "the DLL exports other names than the header declares:
$(diff <(echo "$declared") <(echo "$exported"))"
echo "exports: $(echo "$exported" | wc -l) names, as declared, none decorated"
# system DLLs only: no libgcc, libstdc++ or winpthread beside it
imports=$("$triple-objdump" -p "$dll" | sed -n 's/^\s*DLL Name: //p' | sort -u)
echo "imports: $(echo $imports)"
while read -r imported; do
  case ${imported,,} in
    kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|ole32.dll|oleaut32.dll|gdiplus.dll|version.dll|msvcrt.dll|dbghelp.dll|psapi.dll|ws2_32.dll|shlwapi.dll|api-ms-win-*) ;;
    *) fail "the DLL needs $imported" ;;
  esac
done <<<"$imports"

# The header alone, as C and as C++.
for standard in c89 c99 c11; do
  "$triple-gcc" -x c -std=$standard -pedantic -Wall -Wextra -Werror -fsyntax-only "$header" ||
    fail "the header does not compile as $standard"
done
"$triple-g++" -x c++ -std=c++11 -pedantic -Wall -Wextra -Werror -fsyntax-only "$header" ||
  fail "the header does not compile as C++"
echo "header: compiles alone as C89, C99, C11 and C++11"

# MSVC's import library: the names an MSVC-built host links against. Linked
# by LLVM's MSVC-compatible linker when the machine has it.
"$triple-nm" "$prefix/lib/heliodrum_scan.lib" >"$work/msvc-lib.txt" 2>&1 || fail "the MSVC import library cannot be read"
underscore=$([ "$arch" = x86 ] && echo _)
for name in $declared; do
  grep -q " __imp_$underscore$name\$" "$work/msvc-lib.txt" || fail "heliodrum_scan.lib lacks __imp_$underscore$name"
done
if command -v clang >/dev/null && command -v lld-link >/dev/null; then
  cat >"$work/msvc_probe.c" <<'C'
#include "heliodrum_scan.h"
/* no C runtime: the process ends with what the entry point returns */
int probe(void) { return heliodrum_scan_version(0); }
C
  clang --target=$msvc_target -ffreestanding -I"$prefix/include" -c "$work/msvc_probe.c" -o "$work/msvc_probe.obj" &&
    lld-link /nologo /nodefaultlib /entry:probe /subsystem:console /out:"$work/msvc_probe.exe" "$work/msvc_probe.obj" \
             "$prefix/lib/heliodrum_scan.lib" >"$work/msvc-link.log" 2>&1 || {
    cat "$work/msvc-link.log"
    grep -qi safeseh "$work/msvc-link.log" &&
      fail "heliodrum_scan.lib's x86 objects are not marked safe for /SAFESEH (GNU dlltool's are not; the build uses LLVM's dlltool where it finds one)"
    fail "a host linked by an MSVC-style linker against heliodrum_scan.lib failed to build"
  }
  msvc_linked=1
else
  echo "msvc import library: names checked; clang and lld-link are not installed, so not linked"
  msvc_linked=0
fi

# The client, built against the installed package alone.
build_consumer "$here/c_client" "$work/client"

# Its plug-ins: a scan that runs to its end, and one to cancel.
bin=$tree/bin
mkdir -p "$work/plugins/whole" "$work/plugins/cancelled" || fail "cannot make the plug-in folders"
for name in plain_effect shell entry_faults; do
  cp "$bin/plugins/$name.dll" "$work/plugins/whole/" || fail "missing test plug-in $name.dll"
done
# first in the queue (by name), so the cancel lands in or right after it
cp "$bin/plugins/shell.dll" "$work/plugins/cancelled/a_shell.dll" || fail "missing shell.dll"
for number in $(seq -w 1 40); do
  cp "$bin/bench-plugins/builds_tables.dll" "$work/plugins/cancelled/builds_tables_$number.dll" ||
    fail "missing bench-plugins/builds_tables.dll"
done

. "$root/tools/wine-env.sh"
loader=$(wine_loader "$arch") || fail "unknown architecture $arch"
windows() { printf 'Z:%s' "${1//\//\\}"; }
if [ $msvc_linked -eq 1 ]; then
  # the DLL is found on WINEPATH, as for the client below
  WINEPATH=$(windows "$prefix/bin") timeout 120 "$loader" "$work/msvc_probe.exe" </dev/null >/dev/null 2>&1
  status=$?
  [ $status -eq 6 ] || fail "the host linked against heliodrum_scan.lib ended with $status, not interface version 6"
  echo "msvc import library: a host linked by lld-link against it calls heliodrum_scan_version"
fi
# the DLL from the prefix's bin folder, with the servers next to it
WINEPATH=$(windows "$prefix/bin") timeout 900 "$loader" "$work/client/c_client.exe" "$arch" \
  "$(windows "$work/plugins")" "$(windows "$prefix/bin/ScanServer-$arch.exe")" \
  "$(windows "$prefix/bin/heliodrum-scan.exe")" </dev/null >"$work/client.txt" 2>"$work/client-errors.txt"
status=$?
tr -d '\r' <"$work/client.txt"
[ $status -eq 0 ] || fail "the client ended with $status"
echo "c client check: $arch: installed, exports checked, header compiled, client built in C and ran"
