#!/usr/bin/env bash
# scripts/demo.sh on a machine without a display: it starts a virtual display itself, runs the demo through
# Install and Close, saves screenshots of the start and finish states, and prints what was installed.
#
# Usage: demo_headless_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2

out=$(env -u DISPLAY BUILD_DIR="$build" JOBS=2 bash "$src/scripts/demo.sh" 2>&1) || {
  printf '%s\n' "$out"
  echo "FAIL: demo.sh ended with an error"
  exit 1
}
fail() {
  printf '%s\n' "$out"
  echo "FAIL: $*"
  exit 1
}
for want in "running on the virtual display" "A101.mdl" "tekstury:" "granit.jpg" "Szafka dębowa wisząca 60" \
  "Półka ścienna sosna"; do
  grep -qF -- "$want" <<<"$out" || fail "the output lacks \"$want\""
done

# The screenshots: the demo's window (1040 x 585) is centred on the 1366 x 768 screen; at the spot (60, 60) of
# its client area the start shows the install cover's blue, the finish the finish cover's green.
channels() {
  [ -s "$1" ] || fail "no screenshot $1"
  convert "$1" -format '%[fx:int(255*p{223,151}.r)] %[fx:int(255*p{223,151}.g)] %[fx:int(255*p{223,151}.b)]\n' info:
}
read -r r g b < <(channels "$build/demo/start.png")
((b > r + 60 && b > g + 30)) || fail "start.png shows $r $g $b, not the install cover"
read -r r g b < <(channels "$build/demo/finish.png")
((g > r + 60 && g > b + 60)) || fail "finish.png shows $r $g $b, not the finish cover"
echo "ok"
