#!/usr/bin/env bash
# Installs the server's locked dependencies (npm ci), skipped when the lockfile and
# the Node version are the ones last installed. The first install compiles the SQLite
# binding (better-sqlite3) from source, which takes a few minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
. ../scripts/node-env.sh

if ! command -v node >/dev/null || ! node -e 'process.exit(+process.versions.node.split(".")[0] >= 20 ? 0 : 1)'; then
  echo "server: needs Node.js 20 or newer (found $(node --version 2>/dev/null || echo none)); run scripts/bootstrap.sh" >&2
  exit 1
fi
# node-gyp builds the binding against the running Node's own headers instead of downloading them.
if [ -z "${npm_config_nodedir:-}" ]; then
  prefix="$(node -p 'require("path").resolve(process.execPath, "../..")')"
  if [ -f "$prefix/include/node/node.h" ]; then
    export npm_config_nodedir="$prefix"
  else
    echo "server: no Node headers under $prefix/include/node; node-gyp will try to download them" >&2
  fi
fi
stamp="$(node -e 'const c = require("crypto"); process.stdout.write(c.createHash("sha256").update(require("fs").readFileSync("package-lock.json")).update(process.version).digest("hex"))')"
if [ "$(cat node_modules/.tamarind-stamp 2>/dev/null || true)" != "$stamp" ]; then
  echo "server: npm ci with Node $(node --version) (compiles the SQLite binding: a few minutes the first time)"
  start=$SECONDS
  log="$(mktemp)"
  npm ci --no-audit --no-fund --loglevel=error >"$log" 2>&1 &
  pid=$!
  next=$((start + 30))
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if ((SECONDS >= next)); then
      echo "server: still installing ($((SECONDS - start)) s)"
      next=$((next + 30))
    fi
  done
  if ! wait "$pid"; then
    cat "$log" >&2
    rm -f "$log"
    echo "server: npm ci failed" >&2
    exit 1
  fi
  rm -f "$log"
  echo "$stamp" > node_modules/.tamarind-stamp
  echo "server: dependencies installed in $((SECONDS - start)) s"
fi
