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
  printf '%s\0' "$@"
else
  find src -name '*.cpp' -print0 | sort -z
fi | xargs -0 -n 1 -P "${VIDEZIZA_JOBS:-6}" clang-tidy -p "$build" --quiet \
  2> >(grep -v '^[0-9]* warnings\? generated\.$' >&2)
