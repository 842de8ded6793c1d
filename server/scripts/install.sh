#!/usr/bin/env bash
# Installs the server's locked dependencies (npm ci), skipped when the lockfile and
# the Node version are the ones last installed.
set -euo pipefail
cd "$(dirname "$0")/.."

# node-gyp builds better-sqlite3 against the installed Node headers instead of downloading them.
if [ -z "${npm_config_nodedir:-}" ] && [ -f /usr/include/node/node.h ]; then export npm_config_nodedir=/usr; fi
stamp="$(node -e 'const c = require("crypto"); process.stdout.write(c.createHash("sha256").update(require("fs").readFileSync("package-lock.json")).update(process.version).digest("hex"))')"
if [ "$(cat node_modules/.tamarind-stamp 2>/dev/null || true)" != "$stamp" ]; then
  echo "server: npm ci"
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
  echo "$stamp" > node_modules/.tamarind-stamp
fi
