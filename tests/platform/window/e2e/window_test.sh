#!/usr/bin/env bash
# The window display end to end on a private X server (Xvfb): the viewer is started on a document,
# keys are pressed with xdotool, and the window's picture taken from the X server is compared,
# pixel for pixel, with the snapshot command's picture of the same keys.
# Usage: window_test.sh VIEWER SNAP CLOSE_WINDOW SOURCE_DIR STOP_IN_SAVE
set -euo pipefail
viewer=$1 snap=$2 close_window=$3 source=$4 stop_in_save=$5

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../../support/xvfb.sh
source "$here/../../../support/xvfb.sh"
require_tools "xvfb xdotool imagemagick" Xvfb xdotool import compare

viewer_pid=""
start_test_screen 1280x1024x24 viewer_pid

cp "$source/MERU.HLP" "$work/"
cp -r "$source/samples" "$work/SAMPLES"
cd "$work"
failures=0
fail() {
  echo "FAIL: $*"
  [ -s "$work/viewer.log" ] && sed 's/^/  viewer: /' "$work/viewer.log"
  failures=$((failures + 1))
}

now_ms() { date +%s%3N; }

# What starts the viewer (nothing: the viewer itself; or a shell that sets a limit and runs it).
launcher=()

# Starts the viewer in the window at scale 1 (the picture unscaled), records the time it took to
# show its first complete picture, and sets $wid.
start_viewer() {
  local want=$1
  shift
  local started
  started=$(now_ms)
  VIDEZIZA_DISPLAY=window VIDEZIZA_SCALE=1 "${launcher[@]}" "$viewer" "$@" >"$work/viewer.log" 2>&1 &
  viewer_pid=$!
  wid=""
  # A sanitized build on a busy machine can take several seconds to open its window.
  for _ in $(seq 500); do
    wid=$(xdotool search --onlyvisible --name '^Videziza' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.02
  done
  [ -n "$wid" ] || { fail "no window appeared"; return 1; }
  for _ in $(seq 200); do
    if import -window "$wid" "$work/now.png" 2>/dev/null && same "$work/now.png" "$want"; then
      echo "first complete picture after $(($(now_ms) - started)) ms"
      return 0
    fi
    sleep 0.02
  done
  fail "the first picture never matched $want"
}

# True when two pictures have the same pixels.
same() {
  local differ
  differ=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  [ "$differ" = "0" ]
}

# Presses keys in the window, then compares its picture with the snapshot of the same keys.
press_and_compare() {
  local keys=$1 snap_keys=$2 name=$3
  shift 3
  # shellcheck disable=SC2086
  xdotool key --window "$wid" --delay 30 $keys
  "$snap" -k "$snap_keys" -o "$work/$name-want.png" -- "$@"
  for _ in $(seq 100); do
    import -window "$wid" "$work/$name.png" 2>/dev/null && same "$work/$name.png" "$work/$name-want.png" && return 0
    sleep 0.05
  done
  fail "$name: the window's picture differs from the snapshot ($(compare -metric AE "$work/$name.png" "$work/$name-want.png" null: 2>&1 || true) pixels)"
}

# 1. The help file: page and line steps, the help panel, Print Screen, the end.
"$snap" -o "$work/first-want.png" -- MERU.HLP
start_viewer "$work/first-want.png" MERU.HLP
press_and_compare "Next Down Down" "pgdn,down,down" steps MERU.HLP
press_and_compare "Up Down Down Down" "pgdn,down,down,up,down,down,down" scrolls MERU.HLP
press_and_compare "h" "pgdn,down,down,up,down,down,down,h" panel MERU.HLP
xdotool key --window "$wid" Print
for _ in $(seq 50); do [ -s VIDEZ000.PNG ] && break; sleep 0.05; done
[ -s VIDEZ000.PNG ] && same VIDEZ000.PNG "$work/panel-want.png" || fail "Print Screen did not write the screen to VIDEZ000.PNG"
# The title says which picture was written, for a moment.
for _ in $(seq 50); do
  title=$(xdotool getwindowname "$wid" 2>/dev/null || true)
  [[ "$title" == *VIDEZ000.PNG* ]] && break
  sleep 0.02
done
[[ "$title" == *VIDEZ000.PNG* ]] || fail "the title does not name the picture written: '$title'"
xdotool key --window "$wid" --delay 50 Escape Escape
for _ in $(seq 100); do
  title=$(xdotool getwindowname "$wid" 2>/dev/null || true)
  [[ "$title" == *finished* ]] && break
  sleep 0.05
done
[[ "$title" == *finished* ]] || fail "the title does not say the program has finished: '$title'"
kill -0 "$viewer_pid" 2>/dev/null || fail "the window closed when the program ended"
# The key ends the program, whose window can be gone before xdotool sends the key's release.
xdotool key --window "$wid" space 2>/dev/null || true
status=0
wait "$viewer_pid" || status=$?
viewer_pid=""
[ "$status" = 0 ] || fail "exit status $status after the final key"
# The final text is written to standard output too, as the terminal display writes it.
grep -qF "Videziza - start it with a file name" "$work/viewer.log" ||
  fail "the end text was not written to standard output"
grep -qF "videziza: the screen was written to VIDEZ000.PNG" "$work/viewer.log" ||
  fail "no note after the end names the picture Print Screen wrote"

# 2. A 40-column document with Alt+X to leave; closing the finished window ends it.
"$snap" -o "$work/cols40-want.png" -- SAMPLES/COLS40.TXT
start_viewer "$work/cols40-want.png" SAMPLES/COLS40.TXT
xdotool key --window "$wid" alt+x
for _ in $(seq 100); do
  [[ "$(xdotool getwindowname "$wid" 2>/dev/null || true)" == *finished* ]] && break
  sleep 0.05
done
"$close_window" "$wid"
status=0
wait "$viewer_pid" || status=$?
viewer_pid=""
[ "$status" = 0 ] || fail "exit status $status after Alt+X and closing"

# 3. Closing the window while the viewer runs ends it at once with status 0, the normal way out:
# the note on what was shown instead is told after the end.
"$snap" -o "$work/rows50-want.png" -- SAMPLES/ROWS50.TXT
start_viewer "$work/rows50-want.png" SAMPLES/ROWS50.TXT
"$close_window" "$wid"
status=0
for _ in $(seq 100); do kill -0 "$viewer_pid" 2>/dev/null || break; sleep 0.02; done
wait "$viewer_pid" || status=$?
viewer_pid=""
[ "$status" = 0 ] || fail "exit status $status after the close button"
"$snap" -o "$work/nosuch-want.png" -- NOSUCH.TXT
start_viewer "$work/nosuch-want.png" NOSUCH.TXT
"$close_window" "$wid"
status=0
wait "$viewer_pid" || status=$?
viewer_pid=""
[ "$status" = 0 ] || fail "exit status $status after the close button on NOSUCH.TXT"
grep -qF "NOSUCH.TXT was not found; shown instead: MERU.HLP" "$work/viewer.log" ||
  fail "closing the window lost the note on what was shown instead"

# 3b. Closing the window while the spooler's lp takes a print job stops lp with the viewer.
mkdir -p "$work/bin"
printf '#!/bin/sh\ncase "$1" in -d) echo "system default destination: fake";; *) echo "fake accepting requests since now";; esac\n' >"$work/bin/lpstat"
printf '#!/bin/sh\necho $$ >"%s/lp.pid"\nexec sleep 60\n' "$work" >"$work/bin/lp"
chmod +x "$work/bin/lpstat" "$work/bin/lp"
launcher=(env "PATH=$work/bin:$PATH" VIDEZIZA_PRINTER=lp:fake)
start_viewer "$work/rows50-want.png" SAMPLES/ROWS50.TXT
launcher=()
xdotool key --window "$wid" --delay 100 p Return
for _ in $(seq 200); do [ -s "$work/lp.pid" ] && break; sleep 0.02; done
if [ -s "$work/lp.pid" ]; then
  "$close_window" "$wid"
  status=0
  wait "$viewer_pid" || status=$?
  viewer_pid=""
  [ "$status" = 0 ] || fail "exit status $status after the close button during a print"
  # Gone, or a zombie that nobody reaps in this container (waited for, at most 2 s).
  for _ in $(seq 100); do
    lp_state=$(cut -d' ' -f3 "/proc/$(cat "$work/lp.pid")/stat" 2>/dev/null || echo gone)
    [ "$lp_state" = gone ] || [ "$lp_state" = Z ] && break
    sleep 0.02
  done
  [ "$lp_state" = gone ] || [ "$lp_state" = Z ] || fail "lp outlived the viewer whose window was closed ($lp_state)"
  kill "$(cat "$work/lp.pid")" 2>/dev/null || true
else
  fail "the print never started lp"
fi

# 4. A signal in the middle of a save leaves no file. The viewer stops itself right after the
# first write of the save (stop_in_save, preloaded); then it is sent the signal and let go on.
python3 -c '
for n in range(1, 1001):
    print(("Zeile %d " % n).ljust(98, "x"), end="\r\n")' >BIG.TXT
full=$(stat -c %s BIG.TXT)
"$snap" -o "$work/big-want.png" -- BIG.TXT
for sig in TERM HUP; do
  name="CUT$sig.TXT"
  launcher=(env "LD_PRELOAD=$stop_in_save" "VIDEZIZA_STOP_AFTER_WRITING=$name"
    "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
  start_viewer "$work/big-want.png" BIG.TXT
  launcher=()
  press_and_compare s s prompt BIG.TXT
  xdotool type --window "$wid" "$name"
  xdotool key --window "$wid" Return
  for _ in $(seq 200); do
    [ "$(cut -d' ' -f3 "/proc/$viewer_pid/stat" 2>/dev/null)" = T ] && break
    sleep 0.02
  done
  if [ ! -e "$name" ] || [ "$(stat -c %s "$name")" -ge "$full" ]; then
    fail "SIG$sig: the viewer did not stop in the middle of its save"
  fi
  kill "-$sig" "$viewer_pid"
  kill -CONT "$viewer_pid"
  status=0
  wait "$viewer_pid" || status=$?
  viewer_pid=""
  [ "$status" = $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig in a save: exit status $status"
  [ -e "$name" ] && fail "SIG$sig in a save left the cut file $name ($(stat -c %s "$name") of $full bytes)"
done

# 4b. A signal in the middle of Print Screen leaves no picture, neither VIDEZ000.PNG nor the file
# on its way.
launcher=(env "LD_PRELOAD=$stop_in_save" "VIDEZIZA_STOP_AFTER_WRITING=*"
  "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
mkdir PRINT && cp BIG.TXT PRINT/ && cd PRINT
start_viewer "$work/big-want.png" BIG.TXT
launcher=()
xdotool key --window "$wid" Print
for _ in $(seq 200); do
  [ "$(cut -d' ' -f3 "/proc/$viewer_pid/stat" 2>/dev/null)" = T ] && break
  sleep 0.02
done
[ "$(cut -d' ' -f3 "/proc/$viewer_pid/stat" 2>/dev/null)" = T ] || fail "Print Screen: the viewer did not stop in its write"
kill -TERM "$viewer_pid"
kill -CONT "$viewer_pid"
status=0
wait "$viewer_pid" || status=$?
viewer_pid=""
[ "$status" = $((128 + 15)) ] || fail "SIGTERM in Print Screen: exit status $status"
left=$(ls -A | grep -vx BIG.TXT || true)
[ -z "$left" ] && cd "$work" || { cd "$work"; fail "SIGTERM in Print Screen left: $left"; }

# 5. Past the file-size limit the save fails (no file, no end by SIGXFSZ) and the viewer goes on.
launcher=(bash -c 'ulimit -f 40 && exec "$0" "$@"')
start_viewer "$work/big-want.png" BIG.TXT
launcher=()
press_and_compare s s prompt BIG.TXT
xdotool type --window "$wid" LIMIT.TXT
"$snap" -k s,text:LIMIT.TXT -o "$work/named.png" -- BIG.TXT
for _ in $(seq 100); do
  import -window "$wid" "$work/now.png" 2>/dev/null && same "$work/now.png" "$work/named.png" && break
  sleep 0.02
done
xdotool key --window "$wid" Return
# The failure's message replaces the name typed (or the window is gone, should the viewer end).
for _ in $(seq 250); do
  import -window "$wid" "$work/now.png" 2>/dev/null && same "$work/now.png" "$work/named.png" || break
  sleep 0.02
done
kill -0 "$viewer_pid" 2>/dev/null || fail "a save past the file-size limit ended the viewer"
[ -e LIMIT.TXT ] && fail "a save past the file-size limit left $(stat -c %s LIMIT.TXT) bytes"
xdotool key --window "$wid" --delay 100 x Escape
for _ in $(seq 100); do
  [[ "$(xdotool getwindowname "$wid" 2>/dev/null || true)" == *finished* ]] && break
  sleep 0.05
done
kill -0 "$viewer_pid" 2>/dev/null && "$close_window" "$wid"
status=0
wait "$viewer_pid" || status=$?
viewer_pid=""
[ "$status" = 0 ] || fail "exit status $status after the failed save"

[ "$failures" = 0 ] && echo "window: all checks passed"
exit "$failures"
