#!/usr/bin/env bash
# The package videziza-web, built from this build (with the web build's page): Architecture all,
# exactly its files, a command that works where it is installed (a single-file page of a document
# holding the document and the program), and no lintian tag.
# Usage: web_package_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
[ -f "$source/build-web/web/videziza.wasm" ] || { echo "SKIP: the web build is missing (cmake --preset web)"; exit 77; }
for tool in cpack dpkg-deb lintian python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb="$work/out/videziza-web_${version}_all.deb"
[ -f "$deb" ] || { ls "$work/out"; fail "no videziza-web_${version}_all.deb"; }
[ "$(dpkg-deb -f "$deb" Architecture)" = all ] || fail "Architecture: $(dpkg-deb -f "$deb" Architecture)"
grep -qw python3 <<<"$(dpkg-deb -f "$deb" Depends)" || fail "Depends: $(dpkg-deb -f "$deb" Depends)"

{
  echo ./usr/bin/videziza-page
  echo ./usr/share/doc/videziza-web/changelog.gz
  echo ./usr/share/doc/videziza-web/copyright
  echo ./usr/share/lintian/overrides/videziza-web
  echo ./usr/share/man/man1/videziza-page.1.gz
  for file in MERU.HLP index.html page.css page.js videziza.js videziza.wasm; do echo "./usr/share/videziza/web/$file"; done
} | LC_ALL=C sort >"$work/expected"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | LC_ALL=C sort >"$work/files"
diff -u "$work/expected" "$work/files" || fail "the files of videziza-web"

# The installed command finds the installed page from its own place.
dpkg-deb -x "$deb" "$work/root"
cp "$source/samples/GERMAN.TXT" "$work/doc one.txt"
env -u VIDEZIZA_WEB_DIR "$work/root/usr/bin/videziza-page" "$work/doc one.txt" -o "$work/page.html" ||
  fail "videziza-page"
python3 - "$work/page.html" "$work/doc one.txt" "$work/root/usr/share/videziza/web/videziza.wasm" <<'PY' || fail "the single-file page"
import base64, json, re, sys
html = open(sys.argv[1], encoding="utf-8").read()
embedded = json.loads(re.search(r"window\.VIDEZIZA_EMBEDDED = (\{.*?\});</script>", html).group(1))
assert embedded["doc"]["name"] == "doc one.txt", embedded["doc"]["name"]
assert base64.b64decode(embedded["doc"]["bytes"]) == open(sys.argv[2], "rb").read()
assert base64.b64decode(embedded["wasm"]) == open(sys.argv[3], "rb").read()
assert "<script src=" not in html and 'rel="stylesheet"' not in html, "the page still loads a file"
PY
# A document that cannot be read: a message and status 1, no page.
status=0
"$work/root/usr/bin/videziza-page" "$work/missing.txt" -o "$work/missing.html" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] && grep -q "missing.txt" "$work/err" && [ ! -e "$work/missing.html" ] || fail "a missing document: status $status"

lintian --pedantic --display-info "$deb" >"$work/lintian" 2>&1 || true
if grep -E '^[EWIP]: ' "$work/lintian"; then fail "lintian --pedantic --display-info"; fi
echo "videziza-web: $(stat -c %s "$deb") bytes, lintian --pedantic --display-info: no tags"
