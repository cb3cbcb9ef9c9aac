#!/usr/bin/env bash
# Installs what the build needs on a Debian machine when it is missing, builds the viewer and
# runs it with the given arguments (MERU.HLP of this repository when no argument is given). The build is
# quiet when it succeeds; when it fails, the compiler's output is shown.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# shellcheck source=install-packages.sh
source "$root/scripts/install-packages.sh"
mapfile -t packages < <(package_list build)
install_packages "${packages[@]}"

binary="$root/build-release/videziza"
[ -x "$binary" ] || echo "Building the viewer in build-release/ (the first time takes a minute) ..." >&2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! (cd "$root" && cmake --preset release && cmake --build --preset release) >"$log" 2>&1; then
  cat "$log" >&2
  echo "The build failed; the output above says why." >&2
  exit 1
fi
rm -f "$log"
trap - EXIT
# With no argument the viewer shows the help file of the folder it is started in: this one's.
[ $# -gt 0 ] || cd "$root"
exec "$binary" "$@"
