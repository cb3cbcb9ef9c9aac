#!/usr/bin/env bash
# The pixels display end to end: the viewer runs with VIDEZIZA_DISPLAY=pixels in xterm started as
# a VT340 (sixel) and in kitty (its graphics protocol; skipped when kitty cannot start here), on a
# private X server; keys are pressed with xdotool, and the terminal's picture taken from the X
# server is compared with the snapshot command's picture of the same keys. Sixel colours are given
# in percent, so a component may come back one step off (170 as 171): for sixel "equal" allows that
# one step, for kitty the pixels must be exact. A terminal without images (xterm as a VT220) gets
# the text display and a note on standard error after the end.
# Usage: pixels_test.sh VIEWER SNAP SOURCE_DIR
set -euo pipefail
viewer=$1 snap=$2 source=$3
here="$(cd "$(dirname "$0")" && pwd)"

# shellcheck source=../../../support/xvfb.sh
source "$here/../../../support/xvfb.sh"
require_tools "xvfb xdotool imagemagick xterm" Xvfb xdotool import xterm
/usr/bin/python3 -c "import numpy, PIL" || { echo "missing python3-numpy, python3-pil"; exit 1; }

term_pid=""
start_test_screen 900x620x24 term_pid

cp "$source/MERU.HLP" "$work/"
cp -r "$source/samples" "$work/SAMPLES"
cd "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs the viewer in a terminal: start_terminal KIND ARGS..., KIND xterm-vt340, xterm-vt220, kitty
# or mlterm.
start_terminal() {
  local kind=$1
  shift
  local run=(env VIDEZIZA_DISPLAY=pixels "$viewer" "$@")
  case $kind in
    xterm-vt340 | xterm-vt220)
      # DejaVu Sans Mono at 10 points: cells of 8 x 17, a text area of 800 x 510.
      xterm -ti "${kind#xterm-}" -fa "DejaVu Sans Mono" -fs 10 -geometry 100x30+0+0 \
        -e bash -c '"$@" 2>viewer.err; echo $? >viewer.status' run "${run[@]}" &
      ;;
    mlterm)
      # Cells of about 10 x 19 pixels: text rows of 16, 9 and 8 lines lie across cell edges.
      mlterm --fontsize 16 -geometry 80x26+0+0 \
        -e bash -c '"$@" 2>viewer.err; echo $? >viewer.status' run "${run[@]}" >mlterm.log 2>&1 &
      ;;
    kitty)
      LIBGL_ALWAYS_SOFTWARE=1 kitty -o font_size=10 -o initial_window_width=820 -o initial_window_height=540 \
        -o remember_window_size=no -o enable_audio_bell=no \
        bash -c '"$@" 2>viewer.err; echo $? >viewer.status' run "${run[@]}" >kitty.log 2>&1 &
      ;;
  esac
  term_pid=$!
  rm -f viewer.status
  wait_for_viewer || true
}

# Waits (at most 10 s) until the viewer runs in the terminal with its keyboard raw, so that keys
# pressed from then on reach it; false when the terminal ended or the viewer never got there.
wait_for_viewer() {
  local shell pid tty
  for _ in $(seq 500); do
    kill -0 "$term_pid" 2>/dev/null || return 1
    shell=$(pgrep -x -P "$term_pid" bash | head -1 || true)
    pid=${shell:+$(pgrep -P "$shell" | head -1 || true)}
    tty=${pid:+$(readlink "/proc/$pid/fd/0" 2>/dev/null || true)}
    [ -n "$tty" ] && stty -F "$tty" -a 2>/dev/null | grep -q -- '-icanon' && return 0
    sleep 0.02
  done
  return 1
}

# check NAME TOLERANCE SNAP_KEYS SNAP_ARGS...: the screen against the snapshot, taken again for up
# to 10 s while it is not yet equal (a fade, a slow build).
check() {
  local name=$1 tolerance=$2 keys=$3
  shift 3
  "$snap" ${keys:+-k "$keys"} -o "$name-snap.png" "$@"
  local result share started
  started=$(date +%s%N)
  while :; do
    import -window root "$name.png"
    result=$(/usr/bin/python3 "$here/compare_screen.py" "$name-snap.png" "$name.png" 1 1 "$tolerance")
    share=${result##*equal }
    share=${share%\%*}
    /usr/bin/python3 -c "import sys; sys.exit(0 if float('$share') >= 99.0 else 1)" && break
    [ $(($(date +%s%N) - started)) -lt 10000000000 ] || break
    sleep 0.05
  done
  echo "$name: $result"
  /usr/bin/python3 -c "import sys; sys.exit(0 if float('$share') >= 99.0 else 1)" || fail "$name: $result"
}

# Sixel in xterm as a VT340.
start_terminal xterm-vt340 MERU.HLP
check xterm-first 1 "" MERU.HLP
xdotool key --delay 50 Down Down Down Down Down
check xterm-down 1 "down,down,down,down,down" MERU.HLP
xdotool key Next
check xterm-page 1 "down,down,down,down,down,pgdn" MERU.HLP
stop_terminal
start_terminal xterm-vt340 SAMPLES/ROWS43.TXT
check xterm-rows43 1 "" SAMPLES/ROWS43.TXT
stop_terminal
start_terminal xterm-vt340 SAMPLES/COLS40.TXT
check xterm-cols40 1 "" SAMPLES/COLS40.TXT
stop_terminal
[ -s viewer.err ] && fail "a note on standard error in a terminal with images: $(cat viewer.err)"

# The kitty graphics protocol in kitty, where it starts (it needs OpenGL 3.3: Mesa's llvmpipe).
if command -v kitty >/dev/null; then
  start_terminal kitty MERU.HLP
  if ! kill -0 "$term_pid" 2>/dev/null; then
    echo "kitty cannot start here: skipped"
  else
    check kitty-first 0 "" MERU.HLP
    xdotool key --delay 50 Down Down Down
    check kitty-down 0 "down,down,down" MERU.HLP
    xdotool key Next
    check kitty-page 0 "down,down,down,pgdn" MERU.HLP
    stop_terminal
  fi
fi

# Sixel in mlterm, which shows an image cell by cell: after every kind of step, at 25, 43 and 50
# rows.
if command -v mlterm >/dev/null; then
  for document in MERU.HLP SAMPLES/ROWS43.TXT SAMPLES/ROWS50.TXT; do
    start_terminal mlterm "$document"
    if ! kill -0 "$term_pid" 2>/dev/null; then
      echo "mlterm cannot start here: skipped ($(head -c 200 mlterm.log))"
      break
    fi
    name=mlterm-$(basename "$document" | tr 'A-Z.' 'a-z-')
    check "$name-first" 1 "" "$document"
    keys=""
    for key in down pgdn end home; do
      xdotool key "$(case $key in down) echo Down ;; pgdn) echo Next ;; end) echo End ;; home) echo Home ;; esac)"
      keys=${keys:+$keys,}$key
      check "$name-$key" 1 "$keys" "$document"
    done
    stop_terminal
  done
  [ -s viewer.err ] && fail "a note on standard error in mlterm: $(cat viewer.err)"
else
  echo "mlterm is not installed: its part skipped (apt-get install mlterm)"
fi

# No images (xterm as a VT220): the text display, and the note after the end.
start_terminal xterm-vt220 MERU.HLP
stop_terminal
grep -q "shows no images" viewer.err || fail "no note on standard error without images: $(cat viewer.err)"
[ "$(cat viewer.status)" = 0 ] || fail "exit status $(cat viewer.status) without images"

[ "$failures" = 0 ] && echo "pixels end to end: all passed"
exit "$failures"
