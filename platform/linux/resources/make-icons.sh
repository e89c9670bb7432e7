#!/bin/sh
# Redraws the PNG icons from the brand mark (the same shapes as
# app.dravna.client.svg). ImageMagick's SVG reader is off by Debian's policy,
# so the mark is drawn with its own primitives at 1024 px and scaled down.
set -eu
cd "$(dirname "$0")"
mark=$(mktemp --suffix=.png)
trap 'rm -f "$mark"' EXIT
convert -size 1024x1024 xc:none -draw "
viewbox 0 0 1024 1024
fill '#b8f53d'
roundrectangle 0,0 1023,1023 245.76,245.76
fill '#0b0b0c'
path 'M298.67 234.67 H520.53 V503.47 H789.33 V725.33 A64 64 0 0 1 725.33 789.33 H298.67 A64 64 0 0 1 234.67 725.33 V298.67 A64 64 0 0 1 298.67 234.67 Z'
push graphic-context
translate 686.93,337.07
rotate 14
roundrectangle -81.07,-81.07 81.07,81.07 38.4,38.4
pop graphic-context
" "PNG32:$mark"
for size in 256 128 64 48 32 16; do
  convert "$mark" -filter Lanczos -resize "${size}x${size}" "PNG32:app.dravna.client-$size.png"
done
