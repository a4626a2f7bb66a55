#!/usr/bin/env bash
# Installs every Debian package (and the one npm package) that building, testing and the demo need.
# Idempotent and quick when everything is present; run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  zlib1g-dev libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev
  libfltk1.3-dev libx11-dev libxext-dev libxft-dev libfontconfig1-dev
  libxcursor-dev libxinerama-dev libxfixes-dev libxrender-dev
  mdbtools unzip zip nlohmann-json3-dev
  xvfb xauth xdotool x11-apps x11-utils imagemagick fonts-dejavu-core fonts-wine
  python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# Node.js may come from another Debian-compatible source that ships npm inside it: ask for the commands.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The independent JavaScript reader of .mdb files that the tests compare against, from the shared tools
# folder beside the checkout. That folder may be read-only, so it is copied into the build tree first.
here=$(cd "$(dirname "$0")/.." && pwd)
shared_tools="$here/../shared/jet4/tools"
tools="$here/build/tools/mdb-reader"
if [ -d "$shared_tools" ] && [ ! -f "$tools/node_modules/mdb-reader/package.json" ]; then
  mkdir -p "$tools"
  cp "$shared_tools/mdb-dump.mjs" "$shared_tools/package.json" "$tools/"
  chmod u+w "$tools"/*
  (cd "$tools" && npm install --no-audit --no-fund --silent)
fi
