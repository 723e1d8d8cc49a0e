#!/usr/bin/env bash
# bench/palette_compare.sh [BUILD_DIR]: 8-bit palettes side by side with
# ImageMagick's `convert IN -colors 256 OUT.bmp`, with dithering (each tool's
# default) and without. For each photograph it prints the PSNR of the result
# against the source (ImageMagick's `compare -metric PSNR`, the same measure
# for both) and the median wall time of REPS runs (default 5) of the whole
# command, reading and writing included.
#
# The photographs: samples/chelsea.jpg, Grace Hopper from Debian's
# python3-matplotlib (when installed), ImageMagick's built-in rose: enlarged
# to 640 x 420, and a 3000 x 2000 photo-like BMP that make_photo_bmp makes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
reps=${REPS:-5}
florwash=$build/cli/florwash
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v convert >/dev/null || { echo "palette_compare.sh: needs ImageMagick (convert, compare)" >&2; exit 1; }

pictures=(samples/chelsea.jpg)
hopper=/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg
[[ -f $hopper ]] && pictures+=("$hopper")
convert rose: -resize '640x420!' "$work/rose.png"
pictures+=("$work/rose.png")
"$build/bench/make_photo_bmp" 3000 2000 "$work/photo.bmp"
pictures+=("$work/photo.bmp")

# Median wall time of reps runs of the command, in seconds.
median_time() {
    local times=()
    for ((i = 0; i < reps; i++)); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        times+=("$(((end - start) / 1000))")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{t[NR] = $1} END {printf "%.3f", t[int((NR + 1) / 2)] / 1e6}'
}

psnr() { compare -metric PSNR "$1" "$2" null: 2>&1 || true; }

printf '| picture | pixels | dither | florwash PSNR dB | ImageMagick PSNR dB | florwash s | ImageMagick s | time ratio IM / florwash |\n'
printf '|---|---:|---|---:|---:|---:|---:|---:|\n'
for picture in "${pictures[@]}"; do
    size=$(identify -format '%wx%h' "$picture")
    for dither in default none; do
        ours=(convert "$picture" "$work/ours.bmp" --depth 8)
        theirs=("$picture" -colors 256 "$work/theirs.bmp")
        if [[ $dither == none ]]; then
            ours+=(--dither none)
            theirs=("$picture" -dither None -colors 256 "$work/theirs.bmp")
        fi
        ours_time=$(median_time "$florwash" "${ours[@]}")
        theirs_time=$(median_time convert "${theirs[@]}")
        printf '| %s | %s | %s | %.2f | %.2f | %s | %s | %.1f |\n' "$(basename "$picture")" "$size" "$dither" \
            "$(psnr "$picture" "$work/ours.bmp")" "$(psnr "$picture" "$work/theirs.bmp")" \
            "$ours_time" "$theirs_time" "$(awk -v a="$theirs_time" -v b="$ours_time" 'BEGIN {print a / b}')"
    done
done
