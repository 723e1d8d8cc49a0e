#!/usr/bin/env bash
# bench/reader_compare.sh [BUILD_DIR]: times DecodeBMP, ReadBMPFile and Load
# side by side with OpenCV (cv2.imdecode, cv2.imread, through Debian's
# python3-opencv) and stb_image (Debian's libstb-dev, built here into a small
# C program) on a 4000 x 3000 photo-like file, 24-bit and RLE8. Prints each
# reader's median and fastest of REPS runs (after one unmeasured run) and the
# ratio of its median to DecodeBMP's.
#
# BUILD_DIR defaults to build/. Environment: REPS (default 9), WIDTH, HEIGHT.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
reps=${REPS:-9}
width=${WIDTH:-4000}
height=${HEIGHT:-3000}
for program in "$build/bench/make_photo_bmp" "$build/bench/reader_timing"; do
    if [ ! -x "$program" ]; then
        echo "reader_compare.sh: $program is missing; build first (cmake --workflow --preset test)" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_photo_bmp" "$width" "$height" "$work/photo24.bmp"
# The RLE8 file: the photo at 8 bits, coded by ImageMagick (BMP3 keeps the
# 40-byte header; -compress RLE gives RLE8).
"$build/bench/make_photo_bmp" "$width" "$height" "$work/photo8.bmp" 8
stb=""
if [ -f /usr/include/stb/stb_image.h ]; then
    cc -O2 -o "$work/stb_timing" "$here/stb_timing.c" -lm
    stb="$work/stb_timing"
fi
has_cv2=no
if /usr/bin/python3 -c 'import cv2' 2>/dev/null; then has_cv2=yes; fi
has_convert=no
if command -v convert >/dev/null && convert "$work/photo8.bmp" -compress RLE "BMP3:$work/photo-rle8.bmp" 2>/dev/null; then
    has_convert=yes
fi

# Prints "name median fastest" for each line "name t0 t1 ..." (t0 dropped),
# and "name refused" for a reader that refused the file.
summarise() {
    local name first rest
    while read -r name first rest; do
        if [ "$first" = refused ]; then
            echo "$name refused"
            continue
        fi
        tr ' ' '\n' <<< "$rest" | sort -g |
            awk -v name="$name" '{ t[NR] = $1 } END {
                m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
                printf "%s %.2f %.2f\n", name, m, t[1] }'
    done
}

compare() {
    local file=$1 title=$2
    {
        "$build/bench/reader_timing" "$file" $((reps + 1))
        [ -n "$stb" ] && "$stb" "$file" $((reps + 1)) || true
        [ "$has_cv2" = yes ] && /usr/bin/python3 "$here/cv2_timing.py" "$file" $((reps + 1)) || true
    } | summarise > "$work/summary"
    local base
    base=$(awk '$1 == "DecodeBMP" { print $2 }' "$work/summary")
    echo "$title ($(stat -c %s "$file") bytes), median and fastest of $reps runs"
    printf '| %-22s | %9s | %9s | %12s |\n' reader "median ms" "fastest ms" "x DecodeBMP"
    printf '|%s|%s|%s|%s|\n' "------------------------" "----------:" "-----------:" "-------------:"
    awk -v base="$base" '$2 == "refused" { printf "| %-22s | %9s | %10s | %12s |\n", $1, "refused", "", ""; next }
        { printf "| %-22s | %9.2f | %10.2f | %12.2f |\n", $1, $2, $3, $2 / base }' "$work/summary"
    echo
}

compare "$work/photo24.bmp" "24 bits, $width x $height"
if [ "$has_convert" = yes ]; then
    compare "$work/photo-rle8.bmp" "RLE8, $width x $height"
    rle_ms=$(awk '$1 == "DecodeBMP" { print $2 }' "$work/summary")
    awk -v ms="$rle_ms" -v px=$((width * height)) 'BEGIN { printf "DecodeBMP RLE8: %.0f Mpixel/s\n", px / ms / 1000 }'
fi
