#!/usr/bin/env bash
# scripts/fuzz.sh SECONDS: builds the fuzz preset (clang, libFuzzer, ASan, UBSan) and runs every
# fuzz/NAME_fuzz.cpp target for SECONDS each. FUZZ_JOBS=N runs N workers per target.
#
# Seeds of a target: the files of fuzz/corpus/NAME/ (checked in: crashes found earlier and
# hand-made inputs), and the files that fuzz/corpus/NAME.seeds lists (one path or shell pattern a
# line, relative to the repository; a .gz file is also given uncompressed). What a run learns is
# kept in build-fuzz/fuzz-corpus/NAME/ for the next run. A crash, a leak or a hang fails the
# script and leaves its input in build-fuzz/fuzz-crashes/NAME/.
set -euo pipefail
seconds="${1:?usage: scripts/fuzz.sh SECONDS}"
[ "$seconds" -gt 0 ] || exit 0
jobs="${FUZZ_JOBS:-1}"
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${BUILD_JOBS:-$(nproc)}" >/dev/null

work=build-fuzz/fuzz-corpus
crashes=build-fuzz/fuzz-crashes
logs=build-fuzz/fuzz-logs
mkdir -p "$work" "$crashes" "$logs"

# seed_folder NAME: a fresh folder with the files that NAME.seeds lists.
seed_folder() {
  local name="$1" list="fuzz/corpus/$1.seeds" folder="build-fuzz/fuzz-seeds/$1" line file
  rm -rf "$folder"
  mkdir -p "$folder"
  [ -f "$list" ] || return 0
  while IFS= read -r line; do
    case "$line" in '' | '#'*) continue ;; esac
    for file in $line; do
      if [ -d "$file" ]; then
        find "$file" -maxdepth 1 -type f -exec cp -t "$folder" {} +
      elif [ -f "$file" ]; then
        cp "$file" "$folder/"
        case "$file" in *.gz) gzip -dc "$file" >"$folder/$(basename "$file" .gz)" 2>/dev/null || true ;; esac
      fi
    done
  done <"$list"
}

# The number of inputs a finished run reports.
inputs_run() {
  local count
  count="$(grep -Eo 'stat::number_of_executed_units: [0-9]+' "$1" | awk '{s += $2} END {print s + 0}')"
  if [ "$count" -eq 0 ]; then
    count="$(grep -Eo '^#[0-9]+' "$1" | tail -n 1 | tr -d '#')"
  fi
  echo "${count:-0}"
}

failed=0
summary=()
for source in fuzz/*_fuzz.cpp; do
  target="$(basename "$source" .cpp)"
  name="${target%_fuzz}"
  seed_folder "$name"
  corpora=("$work/$name" "build-fuzz/fuzz-seeds/$name")
  [ -d "fuzz/corpus/$name" ] && corpora+=("fuzz/corpus/$name")
  mkdir -p "$work/$name" "$crashes/$name"
  log="$logs/$name.log"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$crashes/$name/")
  [ "$jobs" -gt 1 ] && options+=(-fork="$jobs")
  echo "fuzzing $name for ${seconds}s (log: $log)" >&2
  touch "$logs/$name.start"
  status=0
  "build-fuzz/fuzz/$target" "${options[@]}" "${corpora[@]}" >"$log" 2>&1 || status=$?
  found="$(find "$crashes/$name" -type f -newer "$logs/$name.start" | wc -l)"
  summary+=("$name: $(inputs_run "$log") inputs, $found crash files, exit status $status")
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=1
    tail -n 40 "$log" >&2
  fi
done

printf '%s\n' "${summary[@]}"
if [ "$failed" -ne 0 ]; then
  echo "fuzzing found a fault; its inputs are in $crashes/" >&2
  exit 1
fi
