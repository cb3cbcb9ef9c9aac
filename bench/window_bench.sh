#!/usr/bin/env bash
# The window display's costs on a private X server (Xvfb): CPU per presented line step and page
# step, CPU while it waits with blinking text on the screen, time from start to the first
# complete picture, and the memory it holds. Run on demand:
#   bash bench/window_bench.sh [BUILD_DIR]     (default build/; needs xvfb, xdotool, imagemagick)
# SCALE=N sets VIDEZIZA_SCALE (default 1, the picture unscaled).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
viewer="$build/videziza" snap="$build/videziza-snap"

work=$(mktemp -d)
xvfb_pid="" viewer_pid=""
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for n in $(seq 200 240); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  if [ -e "/tmp/.X11-unix/X$n" ]; then export DISPLAY=":$n"; break; fi
  xvfb_pid=""
done
cp -r "$here/samples" "$work/SAMPLES"
cd "$work"

# CPU time of every thread of the process so far, in microseconds.
cpu_us() {
  local total=0 t
  for t in /proc/"$1"/task/*/schedstat; do total=$((total + $(cut -d' ' -f1 "$t") / 1000)); done
  echo "$total"
}
now_ms() { date +%s%3N; }

start() {
  local started
  started=$(now_ms)
  VIDEZIZA_DISPLAY=window VIDEZIZA_SCALE="${SCALE:-1}" "$viewer" "$@" /Q >/dev/null 2>&1 &
  viewer_pid=$!
  wid=""
  until [ -n "$wid" ]; do wid=$(xdotool search --onlyvisible --name '^Videziza' 2>/dev/null | head -1 || true); done
  appeared=$(($(now_ms) - started))
}
stop() {
  kill "$viewer_pid" 2>/dev/null || true
  wait "$viewer_pid" 2>/dev/null || true
  viewer_pid=""
  sleep 0.3
}

# Start: until the window is mapped, and until the X server holds the whole first picture.
"$snap" -o want.png -- SAMPLES/LONG.TXT
started=$(now_ms)
start SAMPLES/LONG.TXT
if [ "${SCALE:-1}" = 1 ]; then
  until import -window "$wid" now.png 2>/dev/null && [ "$(compare -metric AE now.png want.png null: 2>&1 || true)" = 0 ]; do :; done
  echo "start: window shown after $appeared ms, first complete picture taken from the X server after $(($(now_ms) - started)) ms"
else
  echo "start: window shown after $appeared ms (scale $SCALE: the picture is not compared)"
  sleep 1
fi
grep -E "VmHWM|VmRSS" /proc/"$viewer_pid"/status | tr -s ' \t' ' ' | paste -sd' ' | sed 's/^/memory of the window viewer: /'

steps() {
  local name=$1 count=$2
  shift 2
  sleep 0.5
  local before after
  before=$(cpu_us "$viewer_pid")
  for _ in $(seq "$count"); do xdotool key --window "$wid" "$@"; done
  sleep 0.5
  after=$(cpu_us "$viewer_pid")
  echo "$name: $(( (after - before) / (count * $#) )) us CPU per step ($((count * $#)) steps)"
}
steps "line step (Down)" 100 Down
steps "page step (PgDn, PgUp)" 50 Next Prior
stop

start SAMPLES/BLINK.TXT
sleep 1
before=$(cpu_us "$viewer_pid")
sleep 10
after=$(cpu_us "$viewer_pid")
echo "waiting with blinking text: $(( (after - before) / 10 )) us CPU per second ($(( (after - before) / 1000 )) ms in 10 s)"
stop
