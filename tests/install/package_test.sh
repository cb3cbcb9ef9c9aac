#!/usr/bin/env bash
# Builds the Debian package from the existing build and checks what it holds: the files of an
# installed tree under /usr, its control fields, and dependencies that match the libraries its
# programs really link (none for a static build).
# Usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION PROGRAM[,PROGRAM...]
set -euo pipefail
build=$1 source=$2 version=$3 programs=${4:-videziza}
# Without dpkg-shlibdeps CPack would quietly leave the dependencies out; without file it stops.
for tool in cpack dpkg-deb dpkg-shlibdeps file readelf; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (dpkg-dev, file, binutils)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB"; }
arch=$(dpkg --print-architecture)
deb="$work/out/videziza_${version}_${arch}.deb"
[ -f "$deb" ] || { ls "$work/out"; fail "no videziza_${version}_${arch}.deb"; }

# The files, exactly: nothing missing, nothing from the build tree besides them.
{
  for program in ${programs//,/ }; do echo "./usr/bin/$program"; done
  echo ./usr/share/doc/videziza/LICENSE
  echo ./usr/share/doc/videziza/README.md
  echo ./usr/share/man/man1/videziza.1
  echo ./usr/share/videziza/MERU.HLP
  for sample in "$source"/samples/*; do echo "./usr/share/videziza/samples/$(basename "$sample")"; done
} | LC_ALL=C sort >"$work/expected"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | LC_ALL=C sort >"$work/files"
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the installed tree"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = videziza ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long description: $(field Description)"
if field Description | awk 'length > 80 { exit 1 }'; then :; else fail "a description line is wider than 80 columns"; fi

# Every shared library a program of the package links must come from a package it depends on;
# a package whose programs link none must depend on nothing.
dpkg-deb -x "$deb" "$work/root"
depends=$(field Depends)
# The package names in Depends, one a line, without versions; alternatives count as named.
named=$(sed -E 's/\([^)]*\)//g; s/\|/,/g' <<<"$depends" | tr ',' '\n' | tr -d ' ')
linked=0
for program in "$work"/root/usr/bin/*; do
  while read -r library; do
    linked=1
    path=$(ldd "$program" | awk -v lib="$library" '$1 == lib { print $3 }')
    [ -n "$path" ] || fail "$library of $(basename "$program") is not found"
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null || true)
    owner=${owner%%:*}
    [ -n "$owner" ] || fail "no package owns $path"
    grep -qxF "$owner" <<<"$named" || fail "$(basename "$program") links $library of $owner, but Depends is: $depends"
  done < <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done
if [ "$linked" -eq 0 ]; then
  [ -z "$depends" ] || fail "statically linked programs, yet Depends: $depends"
  echo "package: statically linked, no dependencies"
else
  echo "package: Depends: $depends"
fi
