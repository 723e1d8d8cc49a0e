#!/usr/bin/env bash
# docs/make_paint_comparison.sh [BUILD_DIR]: remakes docs/paint-comparison.jpg,
# the README's picture: samples/chelsea.jpg as it is, painted with the
# module's filter, and with the oil-paint effect (florwash writes PNG files
# for a .png name), set side by side by ImageMagick's convert.
#
# samples/chelsea.jpg is "Chelsea the cat" by Stefan van der Walt, dedicated
# to the public domain (CC0), from Debian's python3-skimage package
# (skimage/data/chelsea.png), saved as a JPEG file with
# `convert chelsea.png -quality 90 -strip samples/chelsea.jpg`.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
photo=$here/../samples/chelsea.jpg
"$build/cli/florwash" paint "$photo" "$work/module.png"
"$build/cli/florwash" paint --radius 4 --levels 20 "$photo" "$work/oil.png"
convert "$photo" "$work/module.png" "$work/oil.png" \
    -bordercolor white -border 6x0 +append -shave 6x0 -strip -quality 85 "$here/paint-comparison.jpg"
