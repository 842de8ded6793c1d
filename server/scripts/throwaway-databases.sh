# Sourced by the scripts that need a throwaway PostgreSQL and Redis on loopback
# (free ports, removed on exit):
#   . scripts/throwaway-databases.sh
#   start_throwaway_databases LABEL [POSTGRES_SETTINGS...]
# sets PG_PORT, REDIS_PORT, DATABASE_URL and REDIS_URL; an EXIT trap stops both.
WORK=$(mktemp -d /tmp/tamarind-databases.XXXXXX)
chmod 711 "$WORK"
PG_BIN=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)}
PG_DATA="$WORK/pg"
REDIS_PID=""

as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_throwaway_databases() {
  set +e
  if [ -f "$PG_DATA/postmaster.pid" ]; then (cd "$WORK" && as_postgres "$PG_BIN/pg_ctl" -D "$PG_DATA" -m immediate -w stop >/dev/null 2>&1); fi
  if [ -n "$REDIS_PID" ]; then kill "$REDIS_PID" 2>/dev/null; wait "$REDIS_PID" 2>/dev/null; fi
  rm -rf "$WORK"
}
trap stop_throwaway_databases EXIT

free_port() {
  node -e 'const s = require("net").createServer(); s.listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); });'
}

start_throwaway_databases() {
  local label=$1
  shift
  local settings="" setting
  for setting in "$@"; do settings="$settings -c $setting"; done
  local missing=()
  [ -x "$PG_BIN/initdb" ] || missing+=("PostgreSQL (initdb under /usr/lib/postgresql/*/bin)")
  command -v redis-server >/dev/null || missing+=("redis-server")
  if [ ${#missing[@]} -gt 0 ]; then
    echo "$label: missing ${missing[*]}; install them with scripts/bootstrap.sh" >&2
    exit 1
  fi

  echo "$label: starting PostgreSQL and Redis on loopback"
  mkdir -p "$PG_DATA" "$WORK/pgsock"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$PG_DATA" "$WORK/pgsock"; fi
  (cd "$WORK" && as_postgres "$PG_BIN/initdb" -D "$PG_DATA" -A trust -U tamarind -E UTF8 --no-sync >"$WORK/initdb.log" 2>&1) \
    || { cat "$WORK/initdb.log" >&2; exit 1; }
  PG_PORT=$(free_port)
  (cd "$WORK" && as_postgres "$PG_BIN/pg_ctl" -D "$PG_DATA" -l "$WORK/pgsock/pg.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $PG_PORT -k $WORK/pgsock -c max_connections=200$settings" \
    start >/dev/null) || { cat "$WORK/pgsock/pg.log" >&2; exit 1; }

  REDIS_PORT=$(free_port)
  redis-server --port "$REDIS_PORT" --bind 127.0.0.1 --save '' --appendonly no --dir "$WORK" >"$WORK/redis.log" 2>&1 &
  REDIS_PID=$!
  for _ in $(seq 1 100); do
    if node -e 'const s = require("net").connect(+process.argv[1], "127.0.0.1"); s.on("connect", () => process.exit(0)); s.on("error", () => process.exit(1));' "$REDIS_PORT"; then break; fi
    sleep 0.1
  done
  DATABASE_URL="postgres://tamarind@127.0.0.1:$PG_PORT/postgres"
  REDIS_URL="redis://127.0.0.1:$REDIS_PORT"
}
