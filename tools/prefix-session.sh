# Sourced by ./scan when it runs in a Wine prefix of the user's own
# (--wine-prefix, or WINEPREFIX set by the caller): gives the run an X display
# when it has none, and leaves the prefix's Wine alone.
#
# tools/test-session.sh serves the project's own prefix: it ends whatever
# wineserver runs there and keeps one up for the session. In a user's prefix
# that wineserver may be serving the user's own programs, so it is never ended
# here. A prefix has one wineserver: when the user's Wine runs in it, the
# scan's programs join it, as any Wine program started there does; when none
# runs, one is started that ends by itself a few seconds after the scan's last
# program. WINEPREFIX names the prefix when this is sourced.
_prefix_session_cleanup() {
  [ -n "${_xvfb_pid:-}" ] && kill "$_xvfb_pid" 2>/dev/null || true
}
trap _prefix_session_cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  for _n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$_n" ] || [ -e "/tmp/.X$_n-lock" ] && continue
    Xvfb ":$_n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    _xvfb_pid=$!
    for _i in $(seq 50); do [ -e "/tmp/.X11-unix/X$_n" ] && break; sleep 0.1; done
    export DISPLAY=":$_n"
    break
  done
fi
# Started with a short persistence, this wineserver outlives the gap before
# the scanner starts; one already serving the prefix stays as it is (a second
# one for the same prefix gives way at once).
/usr/lib/wine/wineserver -p5 2>/dev/null || true
# Wine's background processes start with the first program of the prefix and
# inherit its standard handles: started with none, they cannot hold the
# caller's output open once the scan is over.
/usr/lib/wine/wine64 cmd.exe /c exit </dev/null >/dev/null 2>&1
