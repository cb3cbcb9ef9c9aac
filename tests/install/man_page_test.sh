#!/usr/bin/env bash
# The man page: no complaint from either formatter, and every environment variable of the program
# described in it.
# Usage: man_page_test.sh MAN_PAGE SOURCE_DIR
set -euo pipefail
page=$1 source=$2
for tool in mandoc groff; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (mandoc, groff-base)"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

lint=$(mandoc -T lint "$page" 2>&1) || true
[ -z "$lint" ] || { echo "$lint"; fail "mandoc -T lint"; }
lint=$(groff -t -man -ww -z "$page" 2>&1) || fail "groff: $lint"
[ -z "$lint" ] || { echo "$lint"; fail "groff -ww"; }

environment=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$page")
for variable in $(grep -rhoE 'getenv\("VIDEZIZA_[A-Z_]+"\)' "$source/src" | sed -E 's/.*"(.*)".*/\1/' | sort -u); do
  grep -q "^\.B $variable\$" <<<"$environment" || fail "$variable is not described under ENVIRONMENT"
done
echo "man page: clean under mandoc -T lint and groff -ww"
