#!/usr/bin/env bash
# Installs what is missing on a Debian machine, checks the layers and the formatting, builds the
# plain and the sanitizer build, runs clang-tidy over src/ and every test in both builds (the Debian
# packages built and checked by lintian among them), then each fuzz target for a few seconds
# (FUZZ_SECONDS, 0 skips them).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."

# shellcheck source=install-packages.sh
source "$here/install-packages.sh"
mapfile -t packages < <(package_list build; package_list integration; package_list fuzz; package_list checks)
install_packages "${packages[@]}"

jobs=$(nproc)
results=$(mktemp)
trap 'rm -f "$results"' EXIT
python3 scripts/check_layers.py
bash scripts/check_format.sh

# The viewer for the browser (the web preset) and its unit tests under node; the plain build's
# tests then test its page in headless Chromium. Only a machine where its packages cannot be
# installed goes without it, and says so.
mapfile -t web_packages < <(package_list web)
if install_packages "${web_packages[@]}" && command -v em++ >/dev/null && command -v chromium >/dev/null; then
  cmake --preset web >/dev/null
  cmake --build --preset web -j "$jobs"
  ctest --preset web -j "$jobs" | tee -a "$results"
else
  echo "web: skipped, emscripten or chromium cannot be installed on this machine" >&2
fi

# The Debian packages of the plain build are built and judged by lintian in its ctest (the test
# install_package), which must not skip that here.
export VIDEZIZA_LINTIAN_REQUIRED=1
for preset in default asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  # The benchmarks are built, so that they keep compiling, but not run.
  if [ "$preset" = default ]; then
    cmake --build --preset "$preset" -j "$jobs" --target frame_writer_bench
    VIDEZIZA_JOBS="$jobs" bash scripts/tidy.sh
  fi
  ctest --preset "$preset" -j "$jobs" | tee -a "$results"
done

BUILD_JOBS="$jobs" bash scripts/fuzz.sh "${FUZZ_SECONDS:-5}"

# One closing line for both builds, counted from ctest's line of each test.
awk '/Test +#[0-9]+:/ { if ($0 ~ /\*\*\*Skipped/) skipped++; else if ($0 ~ / Passed /) passed++; else failed++ }
     END { printf "tests: %d passed, %d failed, %d skipped\n", passed, failed, skipped }' "$results"
