#!/usr/bin/env bash
# Appends a package to the installer: pack.sh INSTALLER PACKAGE.zip OUTPUT
# OUTPUT is INSTALLER, then the package archive, then the three bytes EF BB BF, then a 20-byte trailer holding
# the archive's offset in decimal, right-aligned with blanks.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: pack.sh INSTALLER PACKAGE.zip OUTPUT" >&2
  exit 2
fi
installer=$1 package=$2 output=$3
offset=$(stat -c %s "$installer")
tmp="$output.tmp.$$"
trap 'rm -f "$tmp"' EXIT
cat "$installer" "$package" > "$tmp"
printf '\xEF\xBB\xBF' >> "$tmp"
printf '%20d' "$offset" >> "$tmp"
chmod +x "$tmp"
mv "$tmp" "$output"
trap - EXIT
