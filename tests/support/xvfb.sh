# A private X server for the end-to-end tests and the steps they share (the tools they need, their
# folder, a terminal stopped), sourced by them.
# start_xvfb SIZE LOG: starts Xvfb with one screen of SIZE (WIDTHxHEIGHTxDEPTH), its output in LOG;
# exports DISPLAY and sets xvfb_pid, and ends the test when no server starts. stop_xvfb ends the
# server, for the test's cleanup.
xvfb_pid=""

start_xvfb() {
  local size=$1 log=$2 number="" answer
  # The server picks its own display number and tells it when it is ready for clients
  # (-displayfd): it claims the number by creating its lock file exclusively, so two tests started
  # at the same moment cannot take the same one. -noreset: a server that resets when its last
  # client leaves refuses the next viewer's connection while it does.
  answer=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$answer" >"$log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1000); do
    # The number is written with a line feed once the server listens.
    if [ -s "$answer" ] && [ "$(tail -c 1 "$answer" | wc -l)" = 1 ]; then
      number=$(tr -d '\n' <"$answer")
      break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.01
  done
  rm -f "$answer"
  if [ -z "$number" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "could not start Xvfb"
    [ -s "$log" ] && sed 's/^/  Xvfb: /' "$log"
    xvfb_pid=""
    exit 1
  fi
  export DISPLAY=":$number"
}

stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
}

# require_tools PACKAGES TOOL...: ends the test with the packages to install when a tool is missing.
require_tools() {
  local packages=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install $packages)"; exit 1; }
  done
}

# start_test_screen SIZE PID_VARIABLE: a folder of the test's own ($work) and a private X server of
# SIZE; when the script ends, the process whose id the variable named PID_VARIABLE holds (the
# terminal or the viewer under test) is ended, then the server, and the folder removed.
start_test_screen() {
  work=$(mktemp -d)
  test_screen_pid_variable=$2
  trap end_test_screen EXIT
  start_xvfb "$1" "$work/xvfb.log"
}

end_test_screen() {
  local pid=${!test_screen_pid_variable:-}
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}

# stop_terminal: Esc to the viewer in the terminal whose id is in term_pid, a wait of up to 5 s for
# its exit status (viewer.status, which the test's command line writes), then the terminal ended.
stop_terminal() {
  xdotool key Escape
  for _ in $(seq 500); do
    [ -e viewer.status ] && break
    sleep 0.01
  done
  kill "$term_pid" 2>/dev/null || true
  wait "$term_pid" 2>/dev/null || true
  term_pid=""
}
