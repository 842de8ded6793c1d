#!/usr/bin/env bash
# Two game processes, each with its own data directory and a career at day 1800,
# log in through the game server's development provider, find each other and
# play a whole PvP battle with automatic moves, driven by device.txt.
#   run.sh GAME_BINARY MENU_STORE_BINARY
set -euo pipefail
game=$1 store=$2
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/tamarind-pvp-XXXXXX")"
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
[ -d "$root/server/node_modules" ] || { echo "skipped: the game server is not installed"; exit 0; }

# The server's content: the shipped datasets, then a published configuration with short PvP delays.
mkdir -p "$work/content"
cp "$root"/content/Data/*.json "$work/content/"
node "$root/server/src/index.js" --port 0 --data-dir "$work/data" --content-dir "$work/content" > "$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do grep -q "^listening on" "$work/server.log" && break; sleep 0.1; done
url=$(sed -n 's/^listening on //p' "$work/server.log" | head -1)
[ -n "$url" ] || { cat "$work/server.log"; exit 1; }
node -e '
  const fs = require("fs"), p = process.argv[1], c = JSON.parse(fs.readFileSync(p));
  Object.assign(c, { pvpAutoCellDelay: "1", pvpPendingCountdown: "20" });
  fs.writeFileSync(p, JSON.stringify(c));' "$work/content/config.json"
node "$root/server/src/cli.js" publish --data-dir "$work/data" --content-dir "$work/content" > /dev/null

# Each device: a career of its own; a first start takes the published configuration.
for device in amy:1 bob:2; do
  name=${device%%:*} character=${device##*:}
  "$store" "$work/$name" --content "$root/content" --fighter "$character" > /dev/null
  "$game" --headless --data-dir "$work/$name" --content-host "$url" --exit-after-load > /dev/null 2>&1
  sed "s|NAME|$name|g; s|SHOTS|$work|g" "$here/device.txt" > "$work/$name.txt"
done
run() {
  TAMARIND_DEV_USER=$1 "$game" --headless --data-dir "$work/$1" --content-host "$url" --socket-url "$url" \
    --script "$work/$1.txt" > "$work/$1.log" 2>&1
}
run amy & amy=$!
sleep 2
run bob & bob=$!
status=0
wait $amy || { echo "amy's game failed:"; tail -n 20 "$work/amy.log"; status=1; }
wait $bob || { echo "bob's game failed:"; tail -n 20 "$work/bob.log"; status=1; }
[ $status -eq 0 ] || exit 1

# One battle: both devices played the same moves, and each saw the end and then the disconnect.
moves_amy=$(grep -c "Attacker:" "$work/amy.log" || true)
moves_bob=$(grep -c "Attacker:" "$work/bob.log" || true)
echo "moves played: amy $moves_amy, bob $moves_bob"
[ "$moves_amy" -gt 2 ] && [ "$moves_amy" -eq "$moves_bob" ] || { echo "the devices played different battles"; exit 1; }
