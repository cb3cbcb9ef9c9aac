# A private X server for the end-to-end tests, sourced by them.
# start_xvfb FIRST LAST SIZE LOG: starts Xvfb on the first free display number in FIRST..LAST with
# one screen of SIZE (WIDTHxHEIGHTxDEPTH), its output in LOG; exports DISPLAY and sets xvfb_pid,
# and ends the test when no server starts. stop_xvfb ends the server, for the test's cleanup.
xvfb_pid=""

start_xvfb() {
  local first=$1 last=$2 size=$3 log=$4 n
  # A display number that no other server holds; Xvfb refuses a taken one, so try the next then.
  for n in $(seq "$first" "$last"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    # -noreset: a server that resets when its last client leaves refuses the next viewer's
    # connection while it does, which a viewer started between two checks can meet.
    Xvfb ":$n" -screen 0 "$size" -nolisten tcp -noreset >"$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$n"
      break
    fi
    xvfb_pid=""
  done
  [ -n "${DISPLAY:-}" ] || { echo "could not start Xvfb"; exit 1; }
}

stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
}
