# Environment shared by every script that runs Windows programs: the project's
# own Wine prefix, quiet Wine, no Mono/Gecko installer prompts.
_heliodrum_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${HELIODRUM_WINEPREFIX:-$_heliodrum_root/build/wine-prefix}"
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
export WINEDEBUG=-all
export WINEARCH=win64

# The Wine loader for an architecture's programs (x86 or x64); fails for any other.
wine_loader() {
  case $1 in
    x86) echo /usr/lib/wine/wine ;;
    x64) echo /usr/lib/wine/wine64 ;;
    *) return 1 ;;
  esac
}
