#!/usr/bin/env bash
# Draws the window's pictures into resources/: the eight button pictures, the error picture and the icon.
# Needs ImageMagick's convert and the DejaVu fonts (scripts/setup.sh installs both). The PNGs are committed;
# run this only to change a picture, then look at the results.
#
# No opaque pixel may be pure white (#FFFFFF): the window's first frames make pure white see-through, so the
# pictures use near-white #FEFEFE instead.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/resources"
mkdir -p "$out"

# Byte-stable output: no time stamps or other ancillary chunks.
png_opts=(-strip -define png:exclude-chunks=date,time -define png:color-type=6 -define png:bit-depth=8)
bold=DejaVu-Sans-Bold

# button NAME WORD TOP BOTTOM RIM RIM_WIDTH LETTERS SHADOW
# A 151 x 50 button: a vertical gradient from TOP to BOTTOM with soft corners, a rim and the word.
button() {
  local name=$1 word=$2 top=$3 bottom=$4 rim=$5 rim_width=$6 letters=$7 shadow=$8
  convert -size 151x50 "gradient:$top-$bottom" \
    \( -size 151x50 xc:black -fill white -draw "roundrectangle 0,0 150,49 12,12" \) \
    -alpha off -compose CopyOpacity -composite -compose Over \
    -fill none -stroke "$rim" -strokewidth "$rim_width" \
    -draw "roundrectangle $((rim_width / 2)),$((rim_width / 2)) $((150 - rim_width / 2)),$((49 - rim_width / 2)) 11,11" \
    -stroke none -font "$bold" -pointsize 17 -gravity center \
    -fill "$shadow" -annotate +1+2 "$word" \
    -fill "$letters" -annotate +0+1 "$word" \
    "${png_opts[@]}" "$out/$name.png"
}

for b in Install:INSTALUJ Close:ZAMKNIJ; do
  id=${b%%:*} word=${b#*:}
  button "bn${id}Normal" "$word" '#FBAA4C' '#E97E0E' '#D06A05' 2 '#FEFEFE' '#A85408'
  button "bn${id}Hover" "$word" '#FBAA4C' '#E97E0E' '#D06A05' 2 '#FFE45C' '#A85408'
  button "bn${id}Active" "$word" '#F29A36' '#DC7208' '#8A4302' 4 '#FFE45C' '#7A3C02'
  button "bn${id}Disable" "$word" '#C4C4C4' '#A8A8A8' '#969696' 2 '#ECECEC' '#8C8C8C'
done

# The error picture: a laptop whose screen shows a warning triangle and the word ERROR.
convert -size 512x512 xc:none \
  -fill '#0000002A' -draw "ellipse 256,420 236,12 0,360" \
  -fill '#2E3440' -draw "roundrectangle 70,92 442,348 18,18" \
  -fill '#EEF3F8' -draw "rectangle 88,110 424,328" \
  -fill '#FFC21A' -stroke '#3B3B3B' -strokewidth 8 \
  -draw "stroke-linejoin round polygon 256,132 184,254 328,254" \
  -stroke none -fill '#3B3B3B' \
  -draw "roundrectangle 249,164 263,222 5,5" -draw "circle 256,238 256,246" \
  -font "$bold" -pointsize 46 -fill '#D32F2F' -gravity north -annotate +0+262 'ERROR' -gravity northwest \
  -fill '#4C566A' -draw "rectangle 54,348 458,358" \
  -fill '#D8DEE9' -stroke '#4C566A' -strokewidth 3 -draw "polygon 54,358 458,358 494,404 18,404" \
  -stroke none -fill '#AEB6C4' -draw "roundrectangle 216,364 296,374 4,4" \
  "${png_opts[@]}" "$out/MasterError.png"

# The icon: an orange ring on a transparent ground.
convert -size 256x256 xc:none \
  -fill none -stroke '#F7941D' -strokewidth 44 -draw "circle 128,128 128,28" \
  -stroke '#D9770A' -strokewidth 3 -draw "circle 128,128 128,5" -draw "circle 128,128 128,51" \
  "${png_opts[@]}" "$out/icon.png"

echo "make_resources: wrote $(ls "$out"/*.png | wc -l) pictures to resources/"
