#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed program from an empty folder:
# with no argument it must find its own help file, also after the whole tree has been moved, and
# without that file it must end with the not-found message.
# Usage: installed_tree_test.sh BUILD_DIR SOURCE_DIR PROGRAM[,PROGRAM...]
set -euo pipefail
build=$1 source=$2 programs=${3:-videziza}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

for f in share/videziza/MERU.HLP share/doc/videziza/README.md share/doc/videziza/copyright \
         share/doc/videziza/changelog.gz; do
  [ -f "$work/prefix/$f" ] || fail "not installed: $f"
done
for program in ${programs//,/ }; do
  [ -f "$work/prefix/bin/$program" ] && [ -x "$work/prefix/bin/$program" ] || fail "not installed: bin/$program"
  gzip -t "$work/prefix/share/man/man1/$program.1.gz" 2>/dev/null || fail "no compressed man page of $program"
done
for sample in "$source"/samples/*; do
  cmp -s "$sample" "$work/prefix/share/videziza/samples/$(basename "$sample")" ||
    fail "sample not installed: $(basename "$sample")"
done

mkdir "$work/empty"
cd "$work/empty"

# The help file as the plain output shows it: header gone, text in UTF-8.
"$work/prefix/bin/videziza" "$work/prefix/share/videziza/MERU.HLP" </dev/null >"$work/expected"
grep -q 'V I D E Z I Z A' "$work/expected" || fail "the help file's text is not in the plain output"
! grep -q '^REM MERU.HLP' "$work/expected" || fail "the plain output still holds the header"

# run_no_argument PREFIX: the installed program with no argument, from the empty folder.
run_no_argument() {
  local status=0
  "$1/bin/videziza" </dev/null >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/err" >&2; fail "$1/bin/videziza ended with $status"; }
  [ ! -s "$work/err" ] || { cat "$work/err" >&2; fail "messages on standard error"; }
  cmp -s "$work/expected" "$work/out" || fail "$1/bin/videziza with no argument did not show the installed help"
}
run_no_argument "$work/prefix"
[ -z "$(ls -A "$work/empty")" ] || fail "the program left files in the current folder"

# Relocated: the data folder is found from the program's own location.
mv "$work/prefix" "$work/moved"
run_no_argument "$work/moved"

# Started through a link on the PATH, the program still finds the data beside its real location.
mkdir "$work/path"
ln -s "$work/moved/bin/videziza" "$work/path/videziza"
PATH="$work/path:$PATH" videziza </dev/null >"$work/out"
cmp -s "$work/expected" "$work/out" || fail "started through a link, the program did not show the installed help"

# Without the window program, the window asked for is refused in one line that names its package,
# and the document is shown as without it.
rm -f "$work/moved/bin/videziza-window"
status=0
VIDEZIZA_DISPLAY=window "$work/moved/bin/videziza" </dev/null >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || fail "the window asked for without its program: exit code $status"
cmp -s "$work/expected" "$work/out" || fail "the window asked for without its program: the help was not shown"
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q 'install the videziza-window package' "$work/err" ||
  { cat "$work/err" >&2; fail "the window asked for without its program: not one line naming its package"; }

# Without any help file the not-found message stays, with exit code 7.
rm "$work/moved/share/videziza/MERU.HLP"
status=0
"$work/moved/bin/videziza" </dev/null >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 7 ] || fail "without a help file the exit code is $status, not 7"
[ ! -s "$work/out" ] || fail "output without a help file"
printf '%s\n' '' \
  'Error: File MERU.HLP was not found. Please ensure that all files were' \
  '       extracted or specify a different file on the command line.' >"$work/message"
cmp -s "$work/message" "$work/err" || { cat "$work/err" >&2; fail "not the not-found message"; }
echo "installed tree: help found from an empty folder, when moved and through a link; the window's package named where it is missing"
