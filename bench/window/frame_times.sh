#!/usr/bin/env bash
# Frame times and peak memory of the game in a window: plays bench/window/screens.txt under Xvfb
# with the software renderer and prints, per screen, the steady frames' median, 99th percentile and
# worst time (drawing and presenting), then the peak resident memory of the whole run.
#   bash bench/window/frame_times.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v xvfb-run >/dev/null || { echo "needs xvfb-run (Debian packages xvfb and xauth)" >&2; exit 2; }
build=$(realpath "${1:-build/default}")
out=$(realpath -m "${2:-$(mktemp -d)}")
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/tools/tamarind-menu-store" "$data" --content content --samples >/dev/null
sed "s#OUT/#$out/#" bench/window/screens.txt >"$out/script.txt"
echo "playing the screens in a window (about a minute); pictures in $out" >&2
export SDL_RENDER_DRIVER=software TAMARIND_FRAME_TIMES=1
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$1/app/tamarind" --seed 7 --data-dir "$2" --script "$3/script.txt" 2>"$3/game.log" &
  game=$!
  peak=0
  # The game keeps running after its script: stop it once the last picture is written.
  while kill -0 "$game" 2>/dev/null; do
    rss=$(awk "/VmHWM/ {print \$2}" "/proc/$game/status" 2>/dev/null || echo 0)
    [ -n "$rss" ] && [ "$rss" -gt "$peak" ] && peak=$rss
    if grep -q "script finished\|script failed" "$3/game.log"; then kill -TERM "$game"; fi
    sleep 0.5
  done
  wait "$game" || true
  echo "$peak" >"$3/peak_kb"
' _ "$build" "$data" "$out"
grep -o "Frames before [a-z]*\.png: .*" "$out/game.log" | grep -v "before settle-" | sed 's/Frames before \([a-z]*\)\.png:/\1:/'
grep "script failed" "$out/game.log" >&2 || true
echo "peak resident memory: $(($(cat "$out/peak_kb") / 1024)) MB"
