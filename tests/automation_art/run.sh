#!/usr/bin/env bash
# The layouts carry the art's edits (restyle_layouts.py --check) and every image they and the
# content name is drawn under assets/art (missing_art.py). Usage: run.sh SOURCE_DIR
set -euo pipefail
src=$1
python3 "$src/tools/art/restyle_layouts.py" --check
missing=$(python3 "$src/tools/art/missing_art.py") || { echo "images named but not drawn:"; echo "$missing"; exit 1; }
echo "ok"
