#!/usr/bin/env bash
# The text display end to end: the viewer runs in kitty (with Mesa's software OpenGL) and in mlterm
# on a private X server, keys are pressed with xdotool, and every cell of the terminal's picture
# taken from the X server is compared with the colours of the headless machine's screen after the
# same keys (screen_cells.py). Each terminal's own default colours are ones no document uses, so a
# cell that a terminal leaves in them (a line scrolled in without the background colour) shows.
# A terminal that is not installed or cannot start here is skipped with its reason; when neither
# runs, the test is skipped (exit status 77).
# Usage: terminals_test.sh VIEWER EXPECTED_CELLS SOURCE_DIR
set -euo pipefail
viewer=$(realpath "$1") expected=$(realpath "$2") source=$(realpath "$3")
here="$(cd "$(dirname "$0")" && pwd)"

# shellcheck source=../../../support/xvfb.sh
source "$here/../../../support/xvfb.sh"
require_tools "xvfb xdotool imagemagick" Xvfb xdotool import
/usr/bin/python3 -c "import numpy, PIL" || { echo "missing python3-numpy, python3-pil"; exit 1; }

term_pid=""
start_test_screen 1000x700x24 term_pid

cp "$source/MERU.HLP" "$work/"
cp -r "$source/samples" "$work/SAMPLES"
cd "$work"
failures=0
ran=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# In the terminal: its size in cells noted, then the viewer.
cat >run.sh <<'EOF'
stty size >size.txt
"$@" 2>viewer.err
echo $? >viewer.status
EOF

# Default colours that no document here uses.
default_fg='#654321'
default_bg='#123456'
geometry=""

# start_terminal KIND ARGS...: the viewer with ARGS in a terminal of 100 x 30 cells, KIND kitty or
# mlterm; sets geometry ("X Y WIDTH HEIGHT COLUMNS ROWS") once its window is there. False when the
# terminal ends or shows no window within 10 s.
start_terminal() {
  local kind=$1 window="" _
  shift
  rm -f size.txt viewer.status viewer.err
  case $kind in
    kitty)
      LIBGL_ALWAYS_SOFTWARE=1 kitty -o font_size=10 -o initial_window_width=100c -o initial_window_height=30c \
        -o remember_window_size=no -o enable_audio_bell=no -o window_padding_width=0 \
        -o placement_strategy=top-left -o foreground="$default_fg" -o background="$default_bg" \
        bash run.sh "$viewer" "$@" >terminal.log 2>&1 &
      ;;
    mlterm)
      mlterm --sb=false -g 100x30+0+0 -w 14 -f "$default_fg" -b "$default_bg" \
        -e bash run.sh "$viewer" "$@" >terminal.log 2>&1 &
      ;;
  esac
  term_pid=$!
  # The size is noted once the shell runs; the window that shows it is then the terminal's one
  # visible window (kitty makes and drops a window of its own while it starts).
  local X="" Y="" WIDTH="" HEIGHT="" SCREEN="" rows columns
  for _ in $(seq 500); do
    kill -0 "$term_pid" 2>/dev/null || return 1
    if [ -s size.txt ]; then
      window=$(xdotool search --onlyvisible --pid "$term_pid" 2>/dev/null | tail -1 || true)
      [ -n "$window" ] && eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" && [ -n "$WIDTH" ] && break
    fi
    sleep 0.02
  done
  [ -n "$WIDTH" ] || return 1
  # Keys go to the focused window, and mlterm blinks text only while it has the focus.
  xdotool windowfocus "$window" 2>/dev/null || true
  read -r rows columns <size.txt
  geometry="$X $Y $WIDTH $HEIGHT $columns $rows"
}

# check NAME KEYS ARGS...: the screen of the viewer run with ARGS after KEYS (comma-separated, as
# videziza-snap names them), awaited for up to 10 s (the first picture, a fade). With phase=off set,
# blinking glyphs must be in their off phase.
check() {
  local name=$1 keys=$2
  shift 2
  "$expected" ${keys:+-k "$keys"} -- "$@" >"$name.cells"
  local result
  if result=$(/usr/bin/python3 "$here/screen_cells.py" "$name.cells" "$geometry" "$name.png" 10 ${phase:-}); then
    echo "$name: $result"
  else
    fail "$name: $result"
  fi
  # VIDEZIZA_KEEP_SCREENS=FOLDER keeps the screenshots there, to be looked at.
  [ -n "${VIDEZIZA_KEEP_SCREENS:-}" ] && cp "$name.png" "$VIDEZIZA_KEEP_SCREENS/"
  return 0
}

# press KEYS: the keys one by one (xdotool's names).
press() {
  local key
  for key in "$@"; do xdotool key "$key"; done
}

# skip KIND REASON: says why a terminal is not checked.
skip() {
  echo "$1 skipped: $2"
  [ -s terminal.log ] && sed 's/^/  /' terminal.log | tail -5
  return 0
}

# kitty has no background colour erase: the rows that a scroll brings in must be written in the
# document's colours, the border's included.
if ! command -v kitty >/dev/null; then
  skip kitty "not installed"
elif ! start_terminal kitty SAMPLES/LONG.TXT; then
  skip kitty "it cannot start here (it needs OpenGL 3.3, from Mesa's llvmpipe)"
else
  ran=$((ran + 1))
  check kitty-long-first "" SAMPLES/LONG.TXT
  press Down Down Down
  check kitty-long-down "down,down,down" SAMPLES/LONG.TXT
  press End Up
  check kitty-long-end-up "down,down,down,end,up" SAMPLES/LONG.TXT
  stop_terminal
  if start_terminal kitty MERU.HLP; then
    check kitty-help-first "" MERU.HLP
    press Down Down Down
    check kitty-help-down "down,down,down" MERU.HLP
    stop_terminal
  else
    fail "kitty did not start a second time"
  fi
fi

# mlterm 3.9.0 misreads blinking in the same SGR as 24-bit colours.
if ! command -v mlterm >/dev/null; then
  skip mlterm "not installed"
elif ! start_terminal mlterm SAMPLES/BLINK.TXT; then
  skip mlterm "it cannot start here"
else
  ran=$((ran + 1))
  check mlterm-blink "" SAMPLES/BLINK.TXT
  phase=off check mlterm-blink-off "" SAMPLES/BLINK.TXT
  stop_terminal
  if start_terminal mlterm SAMPLES/LONG.TXT; then
    check mlterm-long-first "" SAMPLES/LONG.TXT
    press Down Down Down
    check mlterm-long-down "down,down,down" SAMPLES/LONG.TXT
    stop_terminal
  else
    fail "mlterm did not start a second time"
  fi
fi

if [ "$ran" = 0 ]; then
  echo "neither kitty nor mlterm starts here: skipped"
  exit 77
fi
[ "$failures" = 0 ] && echo "terminals end to end: all passed"
exit "$failures"
