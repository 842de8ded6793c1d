#!/usr/bin/env bash
# Runs every server test: installs the locked dependencies, starts a throwaway PostgreSQL and
# Redis on loopback (free ports, removed on exit) and runs node's test runner.
set -euo pipefail
cd "$(dirname "$0")/.."
. ../scripts/node-env.sh

bash scripts/install.sh

. scripts/throwaway-databases.sh
# Nothing the tests store must survive: no flushing to disk.
start_throwaway_databases "server tests" fsync=off synchronous_commit=off full_page_writes=off

export TAMARIND_TEST_DATABASE_URL="$DATABASE_URL"
export TAMARIND_TEST_REDIS_URL="$REDIS_URL"
echo "server tests: running"
node --test --test-timeout 60000 test/*.test.js
