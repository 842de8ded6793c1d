#!/usr/bin/env python3
"""Lists the image names that layouts and content use and no file under assets/art draws.

python3 tools/art/missing_art.py [BRANCH ...]: reads assets/layouts/*.json, content/images.txt
and the "spriteName" values of content/Data/*.json of the work tree and of each branch named."""

import json
import os
import re
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
KEYS = ("image", "backImage", "fillImage", "spriteName")


def files_of(branch, folder, suffix):
    if branch is None:
        base = os.path.join(ROOT, folder)
        if not os.path.isdir(base):
            return []
        return [(f, open(os.path.join(base, f), encoding="utf-8").read()) for f in sorted(os.listdir(base)) if f.endswith(suffix)]
    listed = subprocess.run(["git", "-C", ROOT, "ls-tree", "--name-only", f"{branch}:{folder}"],
                            capture_output=True, text=True).stdout.split()
    return [(f, subprocess.run(["git", "-C", ROOT, "show", f"{branch}:{folder}/{f}"], capture_output=True,
                               text=True).stdout) for f in listed if f.endswith(suffix)]


def names_in(value, out):
    if isinstance(value, dict):
        for k, v in value.items():
            if k in KEYS and isinstance(v, str) and v:
                out.add(v)
            names_in(v, out)
    elif isinstance(value, list):
        for v in value:
            names_in(v, out)


def used(branch):
    names = {}
    for folder in ("assets/layouts", "content/Data"):
        for f, text in files_of(branch, folder, ".json"):
            found = set()
            try:
                names_in(json.loads(text), found)
            except ValueError:
                found = set(re.findall(r'"(?:image|spriteName)"\s*:\s*"([^"]+)"', text))
            for n in found:
                names.setdefault(n, f"{folder}/{f}")
    for f, text in files_of(branch, "content", "images.txt"):
        for line in text.splitlines():
            if line.strip() and not line.startswith("#"):
                names.setdefault(line.strip(), "content/images.txt")
    return names


def drawn():
    have = set()
    for dirpath, _, files in os.walk(os.path.join(ROOT, "assets", "art")):
        rel = os.path.relpath(dirpath, os.path.join(ROOT, "assets", "art"))
        for f in files:
            stem, ext = os.path.splitext(f)
            if ext in (".svg", ".png"):
                have.add(stem)
                have.add(f"{rel}/{stem}")
    return have


def main():
    have = drawn()
    missing = {}
    for branch in [None] + sys.argv[1:]:
        for name, where in used(branch).items():
            if name not in have:
                missing.setdefault(name, f"{branch or 'work tree'}: {where}")
    for name in sorted(missing):
        print(f"{name}\t{missing[name]}")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
