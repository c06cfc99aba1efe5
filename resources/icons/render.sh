#!/usr/bin/env bash
# Renders the program icon's PNG sizes from its drawing (needs rsvg-convert from librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" tallowick.svg -o "tallowick-$size.png"
done
