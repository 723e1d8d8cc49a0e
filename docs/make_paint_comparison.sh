#!/usr/bin/env bash
# docs/make_paint_comparison.sh [BUILD_DIR]: remakes docs/paint-comparison.png,
# the README's picture: samples/rose.bmp as it is, painted with the module's
# filter, and with the oil-paint effect, each scaled up twice without
# smoothing and set side by side (ImageMagick's convert).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/cli/florwash" paint "$here/../samples/rose.bmp" "$work/module.bmp"
"$build/cli/florwash" paint --radius 4 --levels 20 "$here/../samples/rose.bmp" "$work/oil.bmp"
convert "$here/../samples/rose.bmp" "$work/module.bmp" "$work/oil.bmp" -scale 200% \
    -bordercolor white -border 6x0 +append -shave 6x0 -strip "$here/paint-comparison.png"
