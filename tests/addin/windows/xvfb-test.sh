#!/bin/sh
# Runs one window test under a virtual X server of its own (xvfb-run), so that no test needs a
# real display. Without xvfb-run, or when no server starts, the test runs without a display
# and says why through BC_NO_DISPLAY (it skips, or fails under CI=true).
case " $* " in
  *" --gtest_list_tests "*) exec "$@" ;;
esac

# The windows go to the virtual server only, quietly: no desktop bus, accessibility bridge or
# settings daemon is there to answer.
unset WAYLAND_DISPLAY
GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory GIO_USE_VFS=local
export GDK_BACKEND NO_AT_BRIDGE GSETTINGS_BACKEND GIO_USE_VFS

if ! command -v xvfb-run >/dev/null 2>&1; then
  unset DISPLAY
  BC_NO_DISPLAY="xvfb-run is not installed (Debian package xvfb)"
  export BC_NO_DISPLAY
  exec "$@"
fi

# xvfb-run -a takes the first display number that looks free; a test starting at the same
# moment may take it first. Such a start is tried again: the test has not run when its marker
# is missing.
work=$(mktemp -d "${TMPDIR:-/tmp}/bc-xvfb.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
# What the toolkit keeps for the user (the file chooser's list of recent files) goes to this
# folder, never to the home folder of whoever runs the tests.
XDG_DATA_HOME="$work/data"
export XDG_DATA_HOME
tries=0
while :; do
  xvfb-run -a -e "$work/server.log" -s "-screen 0 1280x1024x24 -nolisten tcp" \
    sh -c 'touch "$0"; exec "$@"' "$work/started" "$@"
  status=$?
  [ -e "$work/started" ] && exit $status
  tries=$((tries + 1))
  [ $tries -lt 5 ] || break
done
unset DISPLAY
BC_NO_DISPLAY="the virtual X server did not start: $(tail -n 3 "$work/server.log" 2>/dev/null | tr '\n' ' ')"
export BC_NO_DISPLAY
"$@"
