# Sourced by the checks that run heliodrum-scan on the test plug-ins and read
# what it writes with python3-jsonschema: sets `root` (the source tree) and
# `loader` (the Wine loader of the architecture), and makes sure the scanner,
# its server, the test plug-ins and the Python module are there. `fail` is the
# caller's.
#
# usage: . scan_check_setup.sh x86|x64 <bin folder>
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$root/tools/wine-env.sh"
loader=$(wine_loader "$1") || fail "unknown architecture $1"
for file in heliodrum-scan.exe "ScanServer-$1.exe" plugins; do [ -e "$2/$file" ] || fail "missing $2/$file"; done
/usr/bin/python3 -c 'import jsonschema' 2>/dev/null || fail "python3-jsonschema is not installed (tools/setup.sh installs it)"
