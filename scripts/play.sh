#!/usr/bin/env bash
# Builds the game and starts it in a window. Extra arguments go to the game
# (for example --headless, --seed 7, --data-dir DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "${TAMARIND_JOBS:-$(nproc)}"
exec build/default/app/tamarind "$@"
