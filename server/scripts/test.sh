#!/usr/bin/env bash
# Runs every server test: installs the locked dependencies, starts a throwaway PostgreSQL and
# Redis on loopback (free ports, removed on exit) and runs node's test runner.
set -euo pipefail
cd "$(dirname "$0")/.."
. ../scripts/node-env.sh

bash scripts/install.sh

WORK=$(mktemp -d /tmp/tamarind-server-test.XXXXXX)
chmod 711 "$WORK"
PG_BIN=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)}
PG_DATA="$WORK/pg"
REDIS_PID=""

as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

cleanup() {
  set +e
  if [ -f "$PG_DATA/postmaster.pid" ]; then (cd "$WORK" && as_postgres "$PG_BIN/pg_ctl" -D "$PG_DATA" -m immediate -w stop >/dev/null 2>&1); fi
  if [ -n "$REDIS_PID" ]; then kill "$REDIS_PID" 2>/dev/null; wait "$REDIS_PID" 2>/dev/null; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

free_port() {
  node -e 'const s = require("net").createServer(); s.listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); });'
}

missing=()
[ -x "$PG_BIN/initdb" ] || missing+=("PostgreSQL (initdb under /usr/lib/postgresql/*/bin)")
command -v redis-server >/dev/null || missing+=("redis-server")
if [ ${#missing[@]} -gt 0 ]; then
  echo "server tests: missing ${missing[*]}; install them with scripts/bootstrap.sh" >&2
  exit 1
fi

echo "server tests: starting PostgreSQL and Redis on loopback"
mkdir -p "$PG_DATA" "$WORK/pgsock"
if [ "$(id -u)" -eq 0 ]; then chown postgres "$PG_DATA" "$WORK/pgsock"; fi
(cd "$WORK" && as_postgres "$PG_BIN/initdb" -D "$PG_DATA" -A trust -U tamarind -E UTF8 --no-sync >"$WORK/initdb.log" 2>&1) \
  || { cat "$WORK/initdb.log" >&2; exit 1; }
PG_PORT=$(free_port)
(cd "$WORK" && as_postgres "$PG_BIN/pg_ctl" -D "$PG_DATA" -l "$WORK/pgsock/pg.log" -w -t 60 \
  -o "-c listen_addresses=127.0.0.1 -p $PG_PORT -k $WORK/pgsock -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
  start >/dev/null) || { cat "$WORK/pgsock/pg.log" >&2; exit 1; }

REDIS_PORT=$(free_port)
redis-server --port "$REDIS_PORT" --bind 127.0.0.1 --save '' --appendonly no --dir "$WORK" >"$WORK/redis.log" 2>&1 &
REDIS_PID=$!
for _ in $(seq 1 100); do
  if node -e 'const s = require("net").connect(+process.argv[1], "127.0.0.1"); s.on("connect", () => process.exit(0)); s.on("error", () => process.exit(1));' "$REDIS_PORT"; then break; fi
  sleep 0.1
done

export TAMARIND_TEST_DATABASE_URL="postgres://tamarind@127.0.0.1:$PG_PORT/postgres"
export TAMARIND_TEST_REDIS_URL="redis://127.0.0.1:$REDIS_PORT"
echo "server tests: running"
node --test --test-timeout 60000 test/*.test.js
