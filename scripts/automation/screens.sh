#!/usr/bin/env bash
# Writes the screenshots of docs/screens/ (see docs/screens/README.md) headless:
#   bash scripts/automation/screens.sh [BUILD_DIR] [OUT_DIR] [--scripts-only]
# BUILD_DIR defaults to build/default, OUT_DIR to the source tree (pictures go to
# OUT_DIR/docs/screens and OUT_DIR/docs/week). --scripts-only leaves out the ad panel's
# picture, which comes from its screen test.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$src/build/default}" && pwd)
out=$(mkdir -p "${2:-$src}" && cd "${2:-$src}" && pwd)
only_scripts=${3:-}
game=$build/app/tamarind
store=$build/tools/tamarind-menu-store
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$out/docs/screens/popups"
cd "$out"

play() {  # play NAME DATA_DIR SCRIPT
    echo "[$1] $(basename "$3")"
    "$game" --headless --seed 7 --data-dir "$2" --script "$3" >"$data/$1.out" 2>"$data/$1.err" ||
        { tail -5 "$data/$1.err" >&2; exit 1; }
    # A picture the screens name and the art lacks is a fault, not a blank spot.
    if grep "\[error\] image " "$data/$1.err" >&2; then exit 1; fi
}

# The desktop ad panel comes from its screen test (the game's own ads need a provider).
if [ "$only_scripts" != "--scripts-only" ]; then
    echo "[ad] the desktop ad panel"
    TAMARIND_POPUP_SCREENSHOTS="$out/docs/screens/popups" "$build/tests/test_popup_ads" >"$data/ads.log" 2>&1 ||
        { tail -20 "$data/ads.log" >&2; exit 1; }
fi
# The menu, the log viewer, a new career's first day, the field, an incident.
"$store" "$data/samples" --content "$src/content" --samples >"$data/store.log" 2>&1 || { cat "$data/store.log" >&2; exit 1; }
play screens "$data/samples" "$src/scripts/automation/screens.txt"
# The last day of a career at day 1800: the ending and the finale.
"$store" "$data/fighter" --content "$src/content" --fighter 1 >"$data/store.log" 2>&1 || { cat "$data/store.log" >&2; exit 1; }
play ending "$data/fighter" "$src/scripts/automation/ending.txt"
# A week of a new career (docs/week/), whose battle gives the battle pictures.
mkdir -p "$out/docs/week"
play week "$data/week" "$src/docs/week/week.txt"

echo "$(find docs/screens -name '*.png' | wc -l) pictures in $out/docs/screens"
