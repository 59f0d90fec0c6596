#!/usr/bin/env bash
# Renders the PNG icons from the scalable one; run after changing the SVG and commit the result.
# Needs rsvg-convert (Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../data/icons/hicolor"

svg=scalable/apps/io.github.quorvel.Quorvel.svg
for size in 48 128 256; do
    mkdir -p "${size}x${size}/apps"
    rsvg-convert --width "$size" --height "$size" "$svg" \
        --output "${size}x${size}/apps/io.github.quorvel.Quorvel.png"
done

# The Windows program's icon: the sizes Windows shows (title bar, taskbar, Explorer), the small
# ones scaled from the 48-pixel rendering. Needs ImageMagick's convert.
png=apps/io.github.quorvel.Quorvel.png
convert 48x48/$png \( -clone 0 -resize 16x16 \) \( -clone 0 -resize 32x32 \) 256x256/$png \
    -delete 0 48x48/$png -define icon:auto-resize= ../quorvel.ico
