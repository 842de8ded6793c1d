#!/usr/bin/env bash
# Runs scripts/loadtest.js with a throwaway PostgreSQL and Redis on loopback (free ports,
# removed on exit), so it also measures one server process against two.
#   bash scripts/loadtest-cluster.sh [loadtest options]
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/throwaway-databases.sh
# Nothing is flushed to disk (neither commits nor the log's segments and checkpoints): the
# measurement is of the server processes, not of a disk other work on the machine shares.
start_throwaway_databases "load test" synchronous_commit=off fsync=off
node scripts/loadtest.js --database-url "$DATABASE_URL" --redis-url "$REDIS_URL" "$@"
