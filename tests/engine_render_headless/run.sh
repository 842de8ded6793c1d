#!/usr/bin/env bash
# A headless start loads none of SDL2, SDL_ttf and fontconfig (they are opened when a window, sound,
# a font or a screenshot first needs them), and a headless screenshot, which does need them, loads
# them: that run also shows the check below can see them. Where SDL2 is a library without SDL's
# functions, the screenshot fails with an error naming it, and the game exits on its own.
#   run.sh GAME_BINARY
set -euo pipefail
game=$1
work="$(mktemp -d "${TMPDIR:-/tmp}/tamarind-headless-XXXXXX")"
trap 'rm -rf "$work"' EXIT
sdl_libraries='file=(\S*/)?lib(SDL2-2\.0|SDL2_ttf-2\.0|fontconfig)\.so'

# Every object the dynamic loader loads, linked or opened later: its log names each one as file=NAME.
loaded() {
  local name=$1
  shift
  LD_DEBUG=files LD_DEBUG_OUTPUT="$work/$name.loader" "$game" --data-dir "$work/$name" "$@" \
    > "$work/$name.out" 2>&1 || { echo "$name: the game failed:"; cat "$work/$name.out"; exit 1; }
  grep -ohE 'file=\S+' "$work/$name".loader.* | sort -u
}

start=$(loaded start --headless --exit-after-load)
grep -q 'file=libc\.so\.6' <<<"$start" || { echo "the loader's log names no libc:"; echo "$start"; exit 1; }
if grep -E "$sdl_libraries" <<<"$start"; then
  echo "a headless start loaded the libraries above"
  exit 1
fi

shot=$(loaded shot --headless --demo --screenshot "$work/demo.png")
[ -s "$work/demo.png" ] || { echo "the screenshot was not written"; cat "$work/shot.out"; exit 1; }
for library in SDL2-2.0 SDL2_ttf-2.0; do
  grep -qE "file=(\S*/)?lib$library\.so" <<<"$shot" || { echo "a screenshot did not load lib$library"; exit 1; }
done
# libz under SDL2's name: found by the loader, but without a single SDL function.
mkdir "$work/stub"
ln -s "$(ldd "$game" | awk '$1 == "libz.so.1" { print $3 }')" "$work/stub/libSDL2-2.0.so.0"
status=0
LD_LIBRARY_PATH="$work/stub" "$game" --data-dir "$work/stub-data" --headless --demo --screenshot "$work/none.png" \
  > "$work/stub.out" 2>&1 || status=$?
if [ "$status" -eq 0 ] || [ "$status" -ge 128 ] ||
  ! grep -q 'screenshot: libSDL2-2.0.so.0 has no SDL_' "$work/stub.out"; then
  echo "without SDL's functions the screenshot should fail with a clear error (status $status):"
  cat "$work/stub.out"
  exit 1
fi
echo "headless start: $(wc -l <<<"$start") shared objects, none of SDL2, SDL_ttf, fontconfig"
