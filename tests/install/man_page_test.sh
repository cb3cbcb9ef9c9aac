#!/usr/bin/env bash
# The man pages: no complaint from either formatter about any of them, and every environment
# variable of the program described in the viewer's page.
# Usage: man_page_test.sh MAN_DIR SOURCE_DIR
set -euo pipefail
dir=$1 source=$2
for tool in mandoc groff; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (mandoc, groff-base)"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

pages=("$dir"/*.1)
[ -f "$dir/videziza.1" ] || fail "no videziza.1 in $dir"
for page in "${pages[@]}"; do
  lint=$(mandoc -T lint "$page" 2>&1) || true
  [ -z "$lint" ] || { echo "$lint"; fail "mandoc -T lint $(basename "$page")"; }
  lint=$(groff -t -man -ww -z "$page" 2>&1) || fail "groff $(basename "$page"): $lint"
  [ -z "$lint" ] || { echo "$lint"; fail "groff -ww $(basename "$page")"; }
done

environment=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$dir/videziza.1")
for variable in $(grep -rhoE 'getenv\("VIDEZIZA_[A-Z_]+"\)' "$source/src" | sed -E 's/.*"(.*)".*/\1/' | sort -u); do
  grep -q "^\.B $variable\$" <<<"$environment" || fail "$variable is not described under ENVIRONMENT"
done
echo "man pages: $(cd "$dir" && echo *.1), clean under mandoc -T lint and groff -ww"
