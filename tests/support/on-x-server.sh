#!/bin/sh
# Runs a test program on an X server of its own (Xvfb) with Qt's xcb platform, where frames,
# activation and resizing are real. The server picks a free display itself, so several of these can
# run at once. With --window-manager first, openbox manages the server's windows (frames, placement,
# reparenting) as on a person's desktop; without it no window manager runs. With --screen WxH the
# server's screen has that size (1600x1000 otherwise), for what a small or high-density screen shows.
set -eu
manager=""
screen=1600x1000
while [ $# -gt 0 ]; do
  case "$1" in
    --window-manager) manager=openbox; shift ;;
    --screen) screen="$2"; shift 2 ;;
    *) break ;;
  esac
done
command -v Xvfb >/dev/null || { echo "Xvfb is needed for this test (Debian package xvfb)" >&2; exit 1; }
if [ -n "$manager" ]; then
  command -v openbox >/dev/null || { echo "openbox is needed for this test (Debian package openbox)" >&2; exit 1; }
fi
dir=$(mktemp -d)
server=""
wm=""
cleanup() {
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT
# Waits until the started program signals readiness (test's flag on a file), giving up after ten
# seconds or when the program ends: await_start name pid log flag file
await_start() {
  tries=0
  while ! test "$4" "$5"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$2" 2>/dev/null; then
      echo "$1 did not start:" >&2
      cat "$3" >&2
      exit 1
    fi
    sleep 0.1
  done
}
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
await_start Xvfb "$server" "$dir/log" -s "$dir/display"
DISPLAY=":$(cat "$dir/display")"
export DISPLAY
if [ -n "$manager" ]; then
  # openbox runs the start-up command once it manages the screen; the tests begin only then.
  openbox --sm-disable --startup "touch $dir/managing" >"$dir/wm-log" 2>&1 &
  wm=$!
  await_start openbox "$wm" "$dir/wm-log" -e "$dir/managing"
  # Tests that look at frames know that a window manager draws them.
  ORVIK_WINDOW_MANAGER=$manager
  export ORVIK_WINDOW_MANAGER
fi
QT_QPA_PLATFORM=xcb "$@"
