# What the checks that build a host of their own against the installed
# package share, sourced with the check's arguments after `check` names it:
#
#   check="package consumer"; . installed_package.sh "$@"
#   (arguments: x86|x64 <build tree> <toolchain file> <work folder>)
#
# It sets arch, tree, toolchain, work, here (tests/host), root and fail(),
# installs the tree into a fresh $prefix under the work folder, and offers
# build_consumer, which builds a project of the host's against that prefix.
set -uo pipefail
arch=${1:?arch}
tree=$(realpath -m "${2:?build tree}")
toolchain=$(realpath -m "${3:?toolchain file}")
work=$(realpath -m "${4:?work folder}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
fail() { echo "$check: $*" >&2; exit 1; }

rm -rf "$work" && mkdir -p "$work" || fail "cannot use $work"
prefix=$work/prefix
cmake --install "$tree" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install failed"; }
# the servers component joins another architecture's prefix: it brings the
# server alone, never a scanner that would replace the prefix's own
cmake --install "$tree" --prefix "$work/servers-only" --component servers >"$work/servers.log" 2>&1 ||
  { cat "$work/servers.log"; fail "installing the servers component failed"; }
servers_only=$(cd "$work/servers-only" && find . -type f | sort | tr '\n' ' ')
case $servers_only in "./bin/ScanServer-"*".exe ") ;; *) fail "the servers component installs more than the server: $servers_only" ;; esac

# build_consumer <project folder> <build folder>: configured with this tree's
# toolchain, and it must have found the package in $prefix, no other.
build_consumer() {
  cmake -S "$1" -B "$2" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH="$prefix" >"$2.configure.log" 2>&1 ||
    { cat "$2.configure.log"; fail "configuring $(basename "$1") failed"; }
  cmake --build "$2" >"$2.build.log" 2>&1 || { cat "$2.build.log"; fail "building $(basename "$1") failed"; }
  grep -q "HeliodrumScan_DIR:PATH=$prefix/lib/cmake/HeliodrumScan" "$2/CMakeCache.txt" ||
    fail "$(basename "$1") found another package: $(grep HeliodrumScan_DIR "$2/CMakeCache.txt")"
}
