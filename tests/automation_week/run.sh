#!/usr/bin/env bash
# Plays the committed week (docs/week/week.txt) and the screenshot scripts
# (scripts/automation/) headless in a scratch folder, so they keep working
# without touching docs/. Usage: run.sh GAME SOURCE_DIR (the build tree holding GAME also
# holds tamarind-menu-store)
set -euo pipefail
game=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/docs/week" "$work/docs/screens"
cd "$work"

echo "the week: $src/docs/week/week.txt"
"$game" --headless --seed 7 --data-dir "$work/week-data" --script "$src/docs/week/week.txt" \
    >week.out 2>week.err || { tail -20 week.err; exit 1; }
grep -q '"text":"第 1 年 9 月 8 日 (三)"' week.out || { echo "the week did not reach its eighth morning"; cat week.out; exit 1; }
for day in 1 2 3 4 5 6 7; do
    [ -s "docs/week/day$day.png" ] || { echo "no picture of day $day"; exit 1; }
done

echo "the screens: $src/scripts/automation/"
bash "$src/scripts/automation/screens.sh" "$(dirname "$game")/.." "$work" --scripts-only >screens.out 2>&1 ||
    { tail -20 screens.out; exit 1; }
for shot in menu slots endless settings log characters character opening office home field trigger \
    incident incident_result day_change ending finale popups/status popups/status-styles popups/journal \
    popups/task popups/challenge popups/entertainment popups/learning popups/equipment popups/book \
    popups/contest popups/chapter popups/episode; do
    [ -s "docs/screens/$shot.png" ] || { echo "no picture of $shot"; exit 1; }
done
echo "ok"
