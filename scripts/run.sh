#!/usr/bin/env bash
# Builds the viewer and runs it with the given arguments (MERU.HLP of this repository when no
# argument is given). The first time it installs what the build needs on a Debian machine when it
# is missing and configures build-release/; on a built tree it goes straight to the build tool,
# which does nothing when nothing changed. The build is quiet when it succeeds; when it fails, the
# compiler's output is shown.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-release"
binary="$build/videziza"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if [ -x "$binary" ] && [ -f "$build/build.ninja" ] && command -v ninja >/dev/null; then
  built=(ninja -C "$build")
else
  # shellcheck source=install-packages.sh
  source "$root/scripts/install-packages.sh"
  mapfile -t packages < <(package_list build)
  install_packages "${packages[@]}"
  echo "Building the viewer in build-release/ (the first time takes a minute) ..." >&2
  built=(bash -c 'cmake --preset release && cmake --build --preset release')
fi
if ! (cd "$root" && "${built[@]}") >"$log" 2>&1; then
  cat "$log" >&2
  echo "The build failed; the output above says why." >&2
  exit 1
fi
rm -f "$log"
trap - EXIT
# With no argument the viewer shows the help file of the folder it is started in: this one's.
[ $# -gt 0 ] || cd "$root"
exec "$binary" "$@"
