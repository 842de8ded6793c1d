#!/usr/bin/env bash
# Writes docs/screens/*.png: the menu, the opening, the day screen, the field and the battle,
# headless, with sample saves. Run from the source tree after a build.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/default}
mkdir -p docs/screens
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/tools/tamarind-menu-store" "$data" --content content --samples >/dev/null
"$build/app/tamarind" --headless --seed 7 --data-dir "$data" --script tools/art/screens.txt
# The battle screen's own test plays a seeded battle and keeps its pictures.
TAMARIND_SCREENSHOT_DIR=docs/screens "$build/tests/test_battle_screen" >/dev/null
ls docs/screens
