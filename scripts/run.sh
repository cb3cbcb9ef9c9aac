#!/usr/bin/env bash
# Installs what the build needs on a Debian machine when it is missing, builds the viewer and
# runs it with the given arguments (MERU.HLP in this folder when no file is named).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# shellcheck source=install-packages.sh
source "$root/scripts/install-packages.sh"
mapfile -t packages < <(package_list build)
install_packages "${packages[@]}"

(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)
exec "$root/build-release/videziza" "$@"
