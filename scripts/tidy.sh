#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every source file under src/ (their headers
# too), using the compile database of the default build. Exits non-zero on any finding.
#   bash scripts/tidy.sh [FILE...]     (default: every .cpp under src/)
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-tidy >/dev/null; then
  echo "clang-tidy is missing (apt-get install clang-tidy)" >&2
  exit 2
fi
build=${VIDEZIZA_BUILD_DIR:-build}
if [ ! -f "$build/compile_commands.json" ]; then
  cmake --preset default >/dev/null
fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -d '' files < <(find src -name '*.cpp' -print0 | sort -z)
fi
# The browser's files (those that include emscripten.h) are built by the web preset alone: they are
# checked against its compile database as emscripten's compiler sees them, where that build exists.
native=() web=()
for file in "${files[@]}"; do
  if grep -q '<emscripten.h>' "$file"; then web+=("$file"); else native+=("$file"); fi
done
status=0
if [ ${#native[@]} -gt 0 ]; then
  printf '%s\0' "${native[@]}" | xargs -0 -n 1 -P "${VIDEZIZA_JOBS:-6}" clang-tidy -p "$build" --quiet \
    2> >(grep -v '^[0-9]* warnings\? generated\.$' >&2) || status=$?
fi
if [ ${#web[@]} -gt 0 ]; then
  sysroot=/usr/share/emscripten/cache/sysroot
  if [ -f build-web/compile_commands.json ] && [ -d "$sysroot" ]; then
    printf '%s\0' "${web[@]}" | xargs -0 -r -n 1 -P "${VIDEZIZA_JOBS:-6}" clang-tidy -p build-web --quiet \
      --extra-arg=--target=wasm32-unknown-emscripten "--extra-arg=--sysroot=$sysroot" --extra-arg=-D__EMSCRIPTEN__ \
      --extra-arg=-DEMSCRIPTEN --extra-arg=-D_LIBCPP_ABI_VERSION=2 --extra-arg=-Xclang \
      --extra-arg=-iwithsysroot/include/compat --extra-arg=-fignore-exceptions \
      2> >(grep -v '^[0-9]* warnings\? generated\.$' >&2) || status=$?
  else
    echo "tidy: the browser's files are not checked: no web build (cmake --preset web)" >&2
  fi
fi
exit "$status"
