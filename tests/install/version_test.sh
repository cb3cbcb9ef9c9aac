#!/usr/bin/env bash
# The installed program prints the build's one version number.
# Usage: version_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
mkdir "$work/empty"
cd "$work/empty"
status=0
"$work/prefix/bin/videziza" --version </dev/null >"$work/out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "--version ended with $status"
[ "$(cat "$work/out")" = "videziza $version" ] || fail "--version printed: $(head -c 200 "$work/out")"
echo "videziza $version"
