#!/bin/sh
# run-under-xvfb.sh PATTERN PROGRAM [ARGUMENT...]
# Runs a test program; a run whose arguments hold PATTERN (a test filter
# naming tests of a real window) gets its own virtual X server, with a screen
# larger than the game's base size, or the fit rule would force full screen,
# and SDL on X11. Listing the tests and other runs go as they are.
#
# The server picks its own free display (-displayfd): display numbers chosen
# beforehand, as xvfb-run -a does, race between parallel runs, and a run
# could end up on another run's server, which goes away under it. It does
# not reset when its last client leaves (-noreset): a test that stops SDL
# and starts it again would find no server while it resets, as a desktop
# with other clients never does.
here=$(cd "$(dirname "$0")" && pwd)
pattern=$1
shift
case "$*" in
*"$pattern"*)
  export LSAN_OPTIONS="suppressions=$here/lsan-x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  # The GL tests keep Mesa's driver loaded to the end; walking its dynamic
  # thread-local blocks at exit crashes the leak checker's tracer on some
  # layouts (seen on two cores). Those blocks are then left out of the walk.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"
  dir=$(mktemp -d)
  # The server writes its display number once it takes connections.
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
  server=$!
  tries=0
  while [ ! -s "$dir/display" ] && kill -0 "$server" 2>/dev/null && [ "$tries" -lt 600 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  if [ ! -s "$dir/display" ]; then
    echo "run-under-xvfb.sh: the X server did not start" >&2
    cat "$dir/log" >&2
    kill "$server" 2>/dev/null
    rm -rf "$dir"
    exit 1
  fi
  display=$(cat "$dir/display")
  DISPLAY=":$display" SDL_VIDEODRIVER=x11 "$@"
  status=$?
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
  exit "$status"
  ;;
*)
  exec "$@"
  ;;
esac
