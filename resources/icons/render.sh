#!/usr/bin/env bash
# Renders the program icon's PNG sizes, plain and with the warning mark, from their drawings
# (needs rsvg-convert from librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" tallowick.svg -o "tallowick-$size.png"
    rsvg-convert -w "$size" -h "$size" tallowick-warning.svg -o "tallowick-warning-$size.png"
done
