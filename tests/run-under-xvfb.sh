#!/bin/sh
# run-under-xvfb.sh PATTERN PROGRAM [ARGUMENT...]
# Runs a test program; a run whose arguments hold PATTERN (a test filter
# naming tests of a real window) gets its own virtual X server, with a screen
# larger than the game's base size, or the fit rule would force full screen,
# and SDL on X11. Listing the tests and other runs go as they are.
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
  exec xvfb-run -a -s "-screen 0 1600x1200x24" env SDL_VIDEODRIVER=x11 "$@"
  ;;
*)
  exec "$@"
  ;;
esac
