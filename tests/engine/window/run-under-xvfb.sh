#!/bin/sh
# Runs a window test program; a run of Native tests gets its own virtual X
# server with a screen larger than the base size, or the fit rule would
# force full screen.
here=$(cd "$(dirname "$0")" && pwd)
case "$*" in
*Native*)
  export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  exec xvfb-run -a -s "-screen 0 1600x1200x24" env SDL_VIDEODRIVER=x11 "$@"
  ;;
*)
  exec "$@"
  ;;
esac
