#!/usr/bin/env bash
# docs/make_paint_comparison.sh [BUILD_DIR]: remakes docs/paint-comparison.jpg,
# the README's picture: samples/chelsea.jpg as it is, painted by plain
# `florwash paint` (the oil-paint effect with its defaults), by
# `florwash paint --module` (the module's filter) and with broader strokes
# (`-r 8 -l 12`), each labelled with its command, in a 2 x 2 grid made by
# ImageMagick's montage.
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
florwash=$build/cli/florwash
"$florwash" paint "$photo" "$work/default.png"
"$florwash" paint --module "$photo" "$work/module.png"
"$florwash" paint -r 8 -l 12 "$photo" "$work/broad.png"
montage -pointsize 15 \
    -label 'samples/chelsea.jpg' "$photo" \
    -label 'florwash paint (defaults: -r 4 -l 24)' "$work/default.png" \
    -label 'florwash paint --module' "$work/module.png" \
    -label 'florwash paint -r 8 -l 12' "$work/broad.png" \
    -tile 2x2 -geometry +6+6 -background white -strip -quality 85 "$here/paint-comparison.jpg"
