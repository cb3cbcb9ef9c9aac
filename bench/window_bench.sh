#!/usr/bin/env bash
# The window display's costs on a private X server (Xvfb, drawn by the processor), in one run at
# scale 1 (the picture unscaled), the first window's own size (auto), and scales 2 and 3: CPU per
# line step, per key that changes nothing (Home at the top: every window row written again with
# what it holds; beside it a key the viewer ignores, which costs only the display library's handling
# of the key's events), the memory held, CPU while it waits with blinking text on the screen, and CPU
# while the screensaver runs. Only the viewer's own CPU is counted, not the X server's. Run on
# demand:
#   bash bench/window_bench.sh [BUILD_DIR]     (default build/; needs xvfb, xdotool, imagemagick)
# SCALES="1 2" limits the scales measured; the start time to the first complete picture is taken
# at scale 1, where the window's picture equals the snapshot.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
viewer="$build/videziza" snap="$build/videziza-snap"
scales=${SCALES:-"1 0 2 3"}

work=$(mktemp -d)
xvfb_pid="" viewer_pid=""
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A screen of 1920 x 1080 for the first window's own size; the windows of scale 2 and 3 are
# larger than it, which a server without a window manager allows.
for n in $(seq 200 240); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  if [ -e "/tmp/.X11-unix/X$n" ]; then export DISPLAY=":$n"; break; fi
  xvfb_pid=""
done
cp -r "$here/samples" "$work/SAMPLES"
cd "$work"
echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) threads; X server: Xvfb"

# CPU time of every thread of the process so far, in microseconds.
cpu_us() {
  local total=0 t
  for t in /proc/"$1"/task/*/schedstat; do total=$((total + $(cut -d' ' -f1 "$t") / 1000)); done
  echo "$total"
}
now_ms() { date +%s%3N; }

start() {
  local scale=$1 started
  shift
  started=$(now_ms)
  VIDEZIZA_DISPLAY=window VIDEZIZA_SCALE="$scale" "$viewer" "$@" /Q >/dev/null 2>&1 &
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
percent() { awk -v us="$1" 'BEGIN { printf "%.2f %% of a core", us / 10000 }'; }
name_of() { [ "$1" = 0 ] && echo auto || echo "scale $1"; }

# CPU per key, in microseconds, of COUNT presses of each key given.
per_key() {
  local count=$1
  shift
  sleep 0.5
  local before after
  before=$(cpu_us "$viewer_pid")
  for _ in $(seq "$count"); do xdotool key --window "$wid" "$@"; done
  sleep 0.5
  after=$(cpu_us "$viewer_pid")
  echo $(((after - before) / (count * $#)))
}

# CPU per second, in microseconds, over SECONDS seconds.
per_second() {
  local before after
  before=$(cpu_us "$viewer_pid")
  sleep "$1"
  after=$(cpu_us "$viewer_pid")
  echo $(((after - before) / $1))
}

"$snap" -o want.png -- SAMPLES/LONG.TXT
declare -A line nothing
for scale in $scales; do
  started=$(now_ms)
  start "$scale" SAMPLES/LONG.TXT
  if [ "$scale" = 1 ]; then
    until import -window "$wid" now.png 2>/dev/null && [ "$(compare -metric AE now.png want.png null: 2>&1 || true)" = 0 ]; do :; done
    echo "start: window shown after $appeared ms, first complete picture taken from the X server after $(($(now_ms) - started)) ms"
  else
    sleep 1
  fi
  size=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')
  line[$scale]=$(per_key 100 Down)
  xdotool key --window "$wid" Home
  nothing[$scale]=$(per_key 100 Home)
  ignored=$(per_key 100 z)
  memory=$(grep -E "VmHWM|VmRSS" /proc/"$viewer_pid"/status | tr -s ' \t' ' ' | paste -sd' ')
  echo "$(name_of "$scale") (window $size): line step ${line[$scale]} us, key that changes nothing ${nothing[$scale]} us" \
    "($((100 * nothing[$scale] / (line[$scale] > 0 ? line[$scale] : 1))) % of a line step), key the viewer ignores" \
    "(the window event's own cost) $ignored us; $memory"
  stop
done
if [ -n "${line[1]:-}" ]; then
  for scale in $scales; do
    [ "$scale" = 1 ] && continue
    echo "$(name_of "$scale"): line step $((100 * line[$scale] / (line[1] > 0 ? line[1] : 1))) % of scale 1's"
  done
fi

for scale in $scales; do
  start "$scale" SAMPLES/BLINK.TXT
  sleep 1
  blink=$(per_second 10)
  xdotool key --window "$wid" space
  sleep 1
  saver=$(per_second 10)
  echo "$(name_of "$scale"): waiting with blinking text $(percent "$blink"), screensaver $(percent "$saver")"
  stop
done
