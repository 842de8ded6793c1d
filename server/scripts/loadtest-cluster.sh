#!/usr/bin/env bash
# Runs scripts/loadtest.js with a throwaway PostgreSQL and Redis on loopback (free ports,
# removed on exit), so it also measures one server process against two.
#   bash scripts/loadtest-cluster.sh [loadtest options]
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/throwaway-databases.sh
# Commits are not flushed to disk: the measurement is of the server processes, not the disk.
start_throwaway_databases "load test" synchronous_commit=off
node scripts/loadtest.js --database-url "$DATABASE_URL" --redis-url "$REDIS_URL" "$@"
