#!/usr/bin/env bash
# Remakes the README's pictures under docs/ with the snapshot command (built if needed).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
cmake --preset default >/dev/null
cmake --build --preset default --target videziza-snap >/dev/null
snap="$PWD/build/videziza-snap"

"$snap" --smallest -o docs/meru.png -- MERU.HLP
"$snap" --smallest -k h -o docs/help-panel.png -- MERU.HLP
"$snap" --smallest -o docs/forty-columns.png -- samples/COLS40.TXT
"$snap" --smallest -o docs/fifty-rows.png -- samples/ROWS50.TXT
echo "pictures written to docs/"
