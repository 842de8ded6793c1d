#!/usr/bin/env bash
# Plays the screenshot scripts (scripts/automation/) and the committed week
# (docs/week/week.txt) headless into a scratch folder, so they keep working
# without touching docs/. Usage: run.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every step that fails names its script line; the week ends waiting for its eighth morning.
bash "$src/scripts/automation/screens.sh" "$build" "$work" --scripts-only
cd "$work"
for shot in menu slots endless settings log characters character opening office home field trigger \
    incident incident_result day_change ending finale battle_hit battle_hint battle_end slots_restore \
    popups/status popups/status-styles popups/journal popups/task popups/challenge \
    popups/entertainment popups/learning popups/equipment popups/book popups/contest \
    popups/chapter popups/episode; do
    [ -s "docs/screens/$shot.png" ] || { echo "no picture of $shot"; exit 1; }
done
for day in 1 2 3 4 5 6 7; do
    [ -s "docs/week/day$day.png" ] || { echo "no picture of day $day"; exit 1; }
done
echo "ok"
