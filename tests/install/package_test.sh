#!/usr/bin/env bash
# Builds the Debian packages from the existing build and checks what they hold: videziza (the
# viewer, the snapshot command, the data) and videziza-window (the window display): the files of an
# installed tree under /usr, their control fields, dependencies that match the libraries their
# programs really link or open by soname (no display library for the viewer's package), and, with `lintian`, no tag
# of lintian --pedantic that the packages do not override with a reason.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION PROGRAM[,PROGRAM...] [lintian]
# Without lintian the test ends as skipped after the other checks, unless VIDEZIZA_LINTIAN_REQUIRED
# is set (the test command sets it), when that is a failure.
set -euo pipefail
build=$1 source=$2 version=$3 programs=${4:-videziza} lint=${5:-}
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

# package_of PROGRAM: the package that installs it.
package_of() { if [ "$1" = videziza-window ]; then echo videziza-window; else echo videziza; fi; }
packages=videziza
[[ ",$programs," == *,videziza-window,* ]] && packages="videziza videziza-window"

# expected_files PACKAGE: every file the package must hold, and no other.
expected_files() {
  local program
  for program in ${programs//,/ }; do
    [ "$(package_of "$program")" = "$1" ] || continue
    echo "./usr/bin/$program"
    echo "./usr/share/man/man1/$program.1.gz"
  done
  echo "./usr/share/doc/$1/copyright"
  echo "./usr/share/doc/$1/changelog.gz"
  if [ "$1" = videziza ]; then
    echo ./usr/share/doc/videziza/README.md
    echo ./usr/share/lintian/overrides/videziza
    echo ./usr/share/videziza/MERU.HLP
    for sample in "$source"/samples/*; do echo "./usr/share/videziza/samples/$(basename "$sample")"; done
  fi
}

debs=()
viewer_named=""
for package in $packages; do
  deb="$work/out/${package}_${version}_${arch}.deb"
  [ -f "$deb" ] || { ls "$work/out"; fail "no ${package}_${version}_${arch}.deb"; }
  debs+=("$deb")

  # The files, exactly: nothing missing, nothing from the build tree besides them.
  expected_files "$package" | LC_ALL=C sort >"$work/expected"
  dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | LC_ALL=C sort >"$work/files"
  diff -u "$work/expected" "$work/files" || fail "the files of $package differ from the installed tree"

  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = "$package" ] || fail "Package: $(field Package)"
  [ "$(field Version)" = "$version" ] || fail "$package: Version: $(field Version)"
  [ "$(field Architecture)" = "$arch" ] || fail "$package: Architecture: $(field Architecture)"
  [ -n "$(field Maintainer)" ] || fail "$package: no Maintainer"
  [ "$(field Description | wc -l)" -ge 3 ] || fail "$package: no long description: $(field Description)"
  if field Description | awk 'length > 80 { exit 1 }'; then :; else fail "$package: a description line is wider than 80 columns"; fi

  rm -rf "$work/root"
  dpkg-deb -x "$deb" "$work/root"
  [ "$(zcat "$work/root/usr/share/doc/$package/changelog.gz" | head -n 1 | sed -E 's/^[^(]*\(([^)]*)\).*/\1/')" = "$version" ] ||
    fail "$package: the changelog's last entry is not version $version (cmake/debian/changelog)"

  # Every shared library a program of the package links must come from a package it depends on.
  depends=$(field Depends)
  # The package names in Depends, one a line, without versions; alternatives count as named.
  named=$(sed -E 's/\([^)]*\)//g; s/\|/,/g' <<<"$depends" | tr ',' '\n' | tr -d ' ')
  for program in "$work"/root/usr/bin/*; do
    while read -r library; do
      # ldd names the dynamic loader by its path alone.
      path=$(ldd "$program" | awk -v lib="$library" '$1 == lib { print $3 } $1 ~ "/" lib "$" { print $1 }')
      [ -n "$path" ] || fail "$library of $(basename "$program") is not found"
      owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null || true)
      owner=${owner%%:*}
      [ -n "$owner" ] || fail "no package owns $path"
      grep -qxF "$owner" <<<"$named" || fail "$(basename "$program") links $library of $owner, but Depends is: $depends"
    done < <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    # The libraries a program opens by soname when a display first needs them (dpkg-shlibdeps
    # does not see those): Depends must name their packages by hand, or the viewer's package that
    # this one depends on.
    while read -r soname; do
      # (awk reads to the end: ldconfig cut off by a closed pipe would fail the pipeline.)
      path=$(ldconfig -p | awk -v lib="$soname" '$1 == lib && !found { print $NF; found = 1 }')
      [ -n "$path" ] || fail "$soname, opened by $(basename "$program"), is not installed here"
      owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null || true)
      owner=${owner%%:*}
      [ -n "$owner" ] || fail "no package owns $path"
      grep -qxF "$owner" <<<"$named"$'\n'"$viewer_named" || fail "$(basename "$program") opens $soname of $owner, but Depends is: $depends"
    done < <(strings -a "$program" | grep -xE 'lib[a-z0-9_+-]+\.so\.[0-9]+' | sort -u)
  done
  if [ "$package" = videziza ]; then
    viewer_named=$named
    ! grep -qi sdl <<<"$named" || fail "the viewer's package depends on a display library: $depends"
    for font in fonts-pc fonts-pc-extra; do
      grep -qxF "$font" <<<"$named" || fail "the viewer's package does not depend on $font: $depends"
    done
  else
    grep -qF "videziza (= $version)" <<<"$depends" || fail "$package does not depend on videziza $version: $depends"
  fi
  echo "$package: Depends: $depends"
done

[ "$lint" = lintian ] || exit 0
if ! command -v lintian >/dev/null; then
  [ -z "${VIDEZIZA_LINTIAN_REQUIRED:-}" ] || fail "lintian is not installed"
  echo "SKIP: lintian is not installed"
  exit 77
fi
# Every tag counts, down to the pedantic and the informational ones; overridden tags are not shown.
lintian --pedantic --display-info "${debs[@]}" >"$work/lintian" 2>&1 || true
if grep -E '^[EWIP]: ' "$work/lintian"; then fail "lintian --pedantic --display-info"; fi
grep -vqE '^(running with root privileges is not recommended!)?$' "$work/lintian" &&
  { cat "$work/lintian"; fail "lintian did not run"; }
echo "lintian --pedantic --display-info: no tags"
