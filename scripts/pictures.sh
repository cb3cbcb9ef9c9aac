#!/usr/bin/env bash
# Remakes the README's pictures under docs/ with the snapshot command (built if needed).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
cmake --preset default >/dev/null
cmake --build --preset default --target videziza-snap >/dev/null
snap="$PWD/build/videziza-snap"

"$snap" -o docs/meru.png -- MERU.HLP
"$snap" -k h -o docs/help-panel.png -- MERU.HLP
"$snap" -o docs/forty-columns.png -- samples/COLS40.TXT
"$snap" -o docs/fifty-rows.png -- samples/ROWS50.TXT
echo "pictures written to docs/"
