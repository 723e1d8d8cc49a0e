#!/usr/bin/env bash
# Side-by-side timings of florwash resize, whole processes, through
# farm-bench (medians of paired runs and their ratios):
#   1. a 4000 x 3000 photo-like BMP file halved with a Lanczos filter, beside
#      ImageMagick (convert -filter Lanczos -resize 50%) and Pillow
#      (Image.resize(..., LANCZOS)), each reading and writing BMP;
#   2. a 6000 x 4000 JPEG file (quality 90) to a 300-pixel JPEG thumbnail,
#      beside vipsthumbnail (Debian's libvips-tools) and Pillow (draft, then
#      thumbnail with LANCZOS).
# Usage: bench/resize_compare.sh [BUILD_DIR] [RUNS], after
# `cmake --workflow --preset test` (BUILD_DIR defaults to build). The files are
# made and written in a scratch directory in /dev/shm, so no run waits for the
# disk (florwash syncs what it writes; the others do not).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-7}
florwash=$build/cli/florwash
python=/usr/bin/python3
for tool in farm-bench convert vipsthumbnail "$florwash" "$build/bench/make_photo_bmp"; do
    command -v "$tool" >/dev/null || { echo "resize_compare.sh: $tool is missing" >&2; exit 1; }
done
"$python" -c 'import PIL' || { echo "resize_compare.sh: Pillow (python3-pil) is missing" >&2; exit 1; }

work=$(mktemp -d /dev/shm/resize-compare.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_photo_bmp" 4000 3000 "$work/photo12.bmp"
"$build/bench/make_photo_bmp" 6000 4000 "$work/photo24.bmp"
"$florwash" convert "$work/photo24.bmp" "$work/photo24.jpg" --quality 90
rm "$work/photo24.bmp"

pillow_resize="from PIL import Image
Image.open('$work/photo12.bmp').resize((2000, 1500), Image.LANCZOS).save('$work/pillow12.bmp')"
pillow_thumbnail="from PIL import Image
image = Image.open('$work/photo24.jpg')
image.draft('RGB', (300, 300))
image.thumbnail((300, 300), Image.LANCZOS)
image.save('$work/pillow-thumbnail.jpg', quality=90)"

# compare NAME 'PEER COMMAND' FLORWASH ARGUMENTS...: the medians of both and
# their ratio, florwash first.
compare() {
    local name=$1 peer=$2
    shift 2
    echo "== $name"
    farm-bench -n "$runs" --timeout 600 --vs "$peer" -- "$@" |
        grep -E '^(farm-bench|A =|B =|A exit|B exit|A wall|B wall|A cpu|B cpu|A/B wall|A/B cpu)'
}

halve=("$florwash" resize "$work/photo12.bmp" "$work/florwash12.bmp" --percent 50)
thumbnail=("$florwash" resize "$work/photo24.jpg" "$work/florwash-thumbnail.jpg" --fit 300)
compare "12 MP halved: florwash vs ImageMagick" \
    "convert $work/photo12.bmp -filter Lanczos -resize 50% $work/magick12.bmp" "${halve[@]}"
compare "12 MP halved: florwash vs Pillow" "$python -c \"$pillow_resize\"" "${halve[@]}"
compare "24 MP JPEG to a 300-pixel thumbnail: florwash vs vipsthumbnail" \
    "vipsthumbnail $work/photo24.jpg -s 300 -o $work/vips-thumbnail.jpg[Q=90]" "${thumbnail[@]}"
compare "24 MP JPEG to a 300-pixel thumbnail: florwash vs Pillow" "$python -c \"$pillow_thumbnail\"" "${thumbnail[@]}"

echo "== how far apart the pictures are: 99th percentile and largest channel difference"
"$python" - "$work" <<'PYTHON'
import sys
import numpy
from PIL import Image

work = sys.argv[1]


def pixels(name):
    return numpy.asarray(Image.open(f"{work}/{name}").convert("RGB"), dtype=int)


for ours, theirs in (("florwash12.bmp", "pillow12.bmp"), ("florwash12.bmp", "magick12.bmp"),
                     ("florwash-thumbnail.jpg", "pillow-thumbnail.jpg"),
                     ("florwash-thumbnail.jpg", "vips-thumbnail.jpg")):
    a, b = pixels(ours), pixels(theirs)
    if a.shape != b.shape:
        print(f"{ours} {a.shape[1]} x {a.shape[0]}, {theirs} {b.shape[1]} x {b.shape[0]}: sizes differ")
        continue
    difference = numpy.abs(a - b)
    print(f"{ours} vs {theirs}: p99 {numpy.percentile(difference, 99):.0f}, max {difference.max()}")
PYTHON
