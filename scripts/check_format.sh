#!/usr/bin/env bash
# Checks that every C++ file under src, tests, fuzz and bench is formatted as .clang-format says;
# lists each place that is not and exits non-zero. (clang-format -i on a file fixes it.)
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "clang-format is missing (apt-get install clang-format)" >&2
  exit 2
fi
find src tests fuzz bench \( -name '*.cpp' -o -name '*.hpp' \) -print0 | sort -z |
  xargs -0 clang-format --dry-run -Werror
