#!/usr/bin/env bash
# Installs what is missing on a Debian machine, builds the plain and the sanitizer build, and runs
# every test in both.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."

# shellcheck source=install-packages.sh
source "$here/install-packages.sh"
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev pkg-config
          libvterm-dev zlib1g-dev console-data console-setup-linux
          cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils fonts-dejavu-core less)
install_packages "${packages[@]}"

jobs=$(nproc)
for preset in default asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
