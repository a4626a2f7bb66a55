#!/usr/bin/env bash
# Builds everything, makes the demo package and packs it onto the installer, lays out a demo drive C: under
# build/demo/c with a host installation that already holds the package's add-on database from an earlier
# install, and starts the installer in a folder on that drive. Arguments go to the installer ("/d": debug).
#
# Drive table: C: is build/demo/c, D: is build/demo (where the installer lies).
#   build/demo/quillark-demo                                      the installer with the demo package
#   build/demo/c/Velbrook/CAD Demo/dodatki/DemoMeble/dodatki.mdb  the previous database
#   build/demo/c/Pobrane/                                         where it runs (its work folder is tmp/ there)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build"
demo="$build/demo"

"$here/scripts/setup.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}"

jettool="$build/tests/jet/jettool"
rm -rf "$demo"
mkdir -p "$demo"
python3 "$here/scripts/make_demo_package.py" --jettool "$jettool" package "$demo/package"
"$here/scripts/pack.sh" "$build/src/window/quillark" "$demo/package/packages.zip" "$demo/quillark-demo"

host="$demo/c/Velbrook/CAD Demo"
mkdir -p "$host/dodatki/DemoMeble" "$demo/c/Pobrane"
python3 "$here/scripts/make_demo_package.py" --jettool "$jettool" previous "$host/dodatki/DemoMeble/dodatki.mdb"

if [ -z "${DISPLAY:-}" ]; then
  cat >&2 <<EOF
demo: no display (DISPLAY is not set). The demo is ready in $demo; run it on a virtual display:

    xvfb-run -n 99 -s '-screen 0 1366x768x24 -ac' $here/scripts/demo.sh

and, from another shell, take a picture of the screen, click Install, then Close:

    DISPLAY=:99 xwd -root -silent | convert xwd:- screen.png
    DISPLAY=:99 xdotool mousemove 936 643 sleep 0.5 click 1
    DISPLAY=:99 xdotool mousemove 1112 643 sleep 0.5 click 1
EOF
  exit 1
fi

echo "demo: drive C: is $demo/c; host folder C:\\Velbrook\\CAD Demo\\"
cd "$demo/c/Pobrane"
status=0
QUILLARK_DRIVES="C=$demo/c;D=$demo" "$demo/quillark-demo" "$@" || status=$?

echo "demo: the host's package folder now holds:"
ls -R "$host/dodatki" "$host/DB_MATERIALS" 2>/dev/null | sed 's/^/  /'
if [ -f "$host/dodatki/DemoMeble/dodatki.mdb" ]; then
  echo "demo: Dodatki of the installed database:"
  mdb-export "$host/dodatki/DemoMeble/dodatki.mdb" Dodatki | cut -d, -f1-5 | sed 's/^/  /'
fi
exit "$status"
