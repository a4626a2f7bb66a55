#!/usr/bin/env bash
# Builds everything, makes the demo package and packs it onto the installer, lays out a demo drive C: under
# build/demo/c with a host installation that already holds the package's add-on database from an earlier
# install, and starts the installer in a folder on that drive. Arguments go to the installer ("/d": debug).
#
# With a display (DISPLAY set) the window is yours to drive. Without one, the demo starts a virtual display
# itself (Xvfb, 1366 x 768), waits until Install is enabled, saves a screenshot of that start state, clicks
# Install, waits for the finish picture, saves a second screenshot, and clicks Close:
#   build/demo/start.png, build/demo/finish.png
# Either way it then prints what was installed.
#
# Drive table: C: is build/demo/c, D: is build/demo (where the installer lies).
#   build/demo/quillark-demo                                      the installer with the demo package
#   build/demo/c/Velbrook/CAD Demo/dodatki/DemoMeble/dodatki.mdb  the previous database
#   build/demo/c/Pobrane/                                         where it runs (its work folder is tmp/ there)
#
# BUILD_DIR names the build tree (default build/); one that is already configured is built as it is.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${BUILD_DIR:-$here/build}"
demo="$build/demo"

"$here/scripts/setup.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"${JOBS:-$(nproc)}"

jettool="$build/tests/jet/jettool"
rm -rf "$demo"
mkdir -p "$demo"
python3 "$here/scripts/make_demo_package.py" --jettool "$jettool" package "$demo/package"
"$here/scripts/pack.sh" "$build/src/window/quillark" "$demo/package/packages.zip" "$demo/quillark-demo"

host="$demo/c/Velbrook/CAD Demo"
mkdir -p "$host/dodatki/DemoMeble" "$demo/c/Pobrane"
python3 "$here/scripts/make_demo_package.py" --jettool "$jettool" previous "$host/dodatki/DemoMeble/dodatki.mdb"

echo "demo: drive C: is $demo/c; host folder C:\\Velbrook\\CAD Demo\\"
export QUILLARK_DRIVES="C=$demo/c;D=$demo"
status=0
if [ -n "${DISPLAY:-}" ]; then
  (cd "$demo/c/Pobrane" && "$demo/quillark-demo" "$@") || status=$?
else
  # --- No display: a virtual one, and the demo driven through Install and Close.
  caption="Instalator bibliotek CAD"
  xvfb_pid="" app_pid=""
  cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  }
  trap cleanup EXIT
  fail() {
    echo "demo: $*" >&2
    exit 1
  }
  # Waits up to $1 seconds for the command after it to succeed.
  wait_for() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@"; do
      ((SECONDS < end)) || return 1
      sleep 0.2
    done
  }

  # Xvfb picks a free display and writes its number into the file.
  number_file="$demo/xvfb-display"
  Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
  xvfb_pid=$!
  wait_for 10 test -s "$number_file" || fail "the virtual display did not start"
  export DISPLAY=":$(head -n 1 "$number_file")"
  rm -f "$number_file"
  echo "demo: no display; running on the virtual display $DISPLAY"

  (cd "$demo/c/Pobrane" && exec "$demo/quillark-demo" "$@") &
  app_pid=$!

  # The window's client area on the screen: X, Y (xdotool's words).
  window_place() {
    local id
    id=$(xdotool search --name "^$caption\$" 2>/dev/null | head -n 1) || return 1
    [ -n "$id" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$id")"
  }
  # The screen pixel at client (x, y) as RRGGBB in hex.
  pixel() {
    xwd -root -silent | convert xwd:- -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- 2>/dev/null |
      grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1 | cut -c2-
  }
  # True when that pixel lies within 24 of RRGGBB in each channel.
  pixel_near() {
    local px want=$3 c
    px=$(pixel "$1" "$2")
    [ ${#px} -eq 6 ] || return 1
    for c in 0 2 4; do
      local have=$((16#${px:c:2})) wanted=$((16#${want:c:2}))
      ((have - wanted <= 24 && wanted - have <= 24)) || return 1
    done
  }
  # True when that pixel is a button's orange (Install and Close when enabled; grey when disabled).
  pixel_orange() {
    local px
    px=$(pixel "$1" "$2")
    [ ${#px} -eq 6 ] && ((16#${px:0:2} > 200 && 16#${px:4:2} < 100))
  }
  screenshot() { xwd -root -silent | convert xwd:- "$1"; }
  ended() { ! kill -0 "$1" 2>/dev/null; }
  # Moves the pointer onto a button (client x, 527, 151 x 50) and clicks it once it shows its hover picture.
  click_button() {
    xdotool mousemove $((X + $1 + 75)) $((Y + 527 + 25))
    sleep 0.5
    xdotool click 1
  }

  # The demo covers' colours at a spot clear of every control and of the covers' text.
  wait_for 20 window_place || fail "no window appeared"
  wait_for 30 pixel_near 60 60 1F4E79 || fail "the install picture was not shown"
  wait_for 30 pixel_orange 728 552 || fail "Install was not enabled"
  screenshot "$demo/start.png"
  echo "demo: the start, Install enabled: $demo/start.png"
  click_button 698
  wait_for 60 pixel_near 60 60 2E7D32 || fail "the install did not reach the finish picture"
  sleep 0.5
  screenshot "$demo/finish.png"
  echo "demo: the finish: $demo/finish.png"
  click_button 874
  wait_for 10 ended "$app_pid" || fail "Close did not end the installer"
  wait "$app_pid" || status=$?
  app_pid=""
fi

echo "demo: the host's package folder now holds:"
ls -R "$host/dodatki" "$host/DB_MATERIALS" 2>/dev/null | sed 's/^/  /'
if [ -f "$host/dodatki/DemoMeble/dodatki.mdb" ]; then
  echo "demo: Dodatki of the installed database:"
  mdb-export "$host/dodatki/DemoMeble/dodatki.mdb" Dodatki | cut -d, -f1-5 | sed 's/^/  /'
fi
exit "$status"
