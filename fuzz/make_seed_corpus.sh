#!/usr/bin/env bash
# Seeds the loader corpus: the ImageMagick fixtures, the same picture written
# by this library at every depth, and a 16-bit file without stored masks.
# Usage: fuzz/make_seed_corpus.sh path/to/florwash
set -euo pipefail
cd "$(dirname "$0")"
florwash=$1
corpus=corpus/loader
mkdir -p "$corpus"
cp ../tests/fixtures/*.bmp "$corpus/"
for depth in 1 4 8 16 24 32; do
    "$florwash" convert ../tests/fixtures/truecolor-24bit.bmp "$corpus/own-${depth}bit.bmp" --depth "$depth"
done
# 2 x 2 at 16 bits, BI_RGB (the 5-5-5 defaults), rows padded.
printf 'BM\x3e\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00\x01\x00\x10\x00\x00\x00\x00\x00\x08\x00\x00\x00\xc4\x0e\x00\x00\xc4\x0e\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\x7f\x00\x7c\xe0\x03\x1f\x00' > "$corpus/rgb555-no-masks.bmp"

# The probes see the same files, cut at a few lengths inside the headers.
mkdir -p corpus/probes
cp ../tests/fixtures/indexed-8bit.bmp ../tests/fixtures/rgb565-v5-header.bmp corpus/probes/
for length in 0 1 2 13 30 53; do
    head -c "$length" ../tests/fixtures/truecolor-24bit.bmp > "corpus/probes/truecolor-cut-$length.bmp"
done

# Image operation scripts: a depth, two sizes, pixels, then steps. Each of
# these seeds makes two 2 x 2 pictures of 24 bits (16 pixel bytes each), then
# selects one kind of step, named for it, with a few bytes for its arguments
# (for resampling: percent, 50).
mkdir -p corpus/image_ops
steps=(resample region-copy region-copy-within set-depth set-dimensions store-pixel keyed-pixel-copy oil-paint
    copy-construction)
for step in "${!steps[@]}"; do
    {
        printf '\x00\x00\x00\x18\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01'
        for i in $(seq 0 31); do printf "\\$(printf '%03o' $(((i * 53 + 7) % 256)))"; done
        printf "\x00\x00\x00\x0$step\x50\x00\x00\x00\x32\x00\x00\x00\x01\x00\x00\x00\x03"
    } > "corpus/image_ops/${steps[$step]}"
done

# The oil-paint step on a 12 x 10 picture of varied pixels: radius 3 with 16
# bins and scale 15 on 2 threads, then radius 1 with 256 bins and scale 255 on
# one.
{
    printf '\x00\x00\x00\x18\x00\x00\x00\x0b\x00\x00\x00\x09\x00\x00\x00\x00\x00\x00\x00\x00'
    for i in $(seq 0 483); do printf "\\$(printf '%03o' $(((i * 37 + i / 48 * 11) % 256)))"; done
    printf '\x00\x00\x00\x07\x00\x00\x00\x02\x00\x00\x00\x0f\x00\x0f\x00\x00\x00\x00\x00\x01'
    printf '\x00\x00\x00\x07\x00\x00\x00\x00\x00\x00\x00\xff\x00\xff\x00\x00\x00\x00\x00\x00'
} > corpus/image_ops/oil-paint-steps

# The full reader: the ImageMagick fixtures and the generated files of every
# header kind, depth, RLE and bit-field layout (tests/fixtures/suite), named
# for the feature each reaches.
mkdir -p corpus/decoder
cp ../tests/fixtures/*.bmp corpus/decoder/
for file in ../tests/fixtures/suite/*.bmp; do
    cp "$file" "corpus/decoder/suite-$(basename "$file")"
done

# Picture files for the format layer: a PNG of each colour type (with 16-bit,
# palette, interlaced and tRNS ones), each kind of JPEG, one turned by its
# EXIF orientation, and files cut inside the image data or forged larger.
mkdir -p corpus/formats
formats=../tests/fixtures/formats
for name in png-grey-1 png-grey-alpha-16 png-truecolour-8-trns png-truecolour-alpha-16-interlaced png-indexed-4-trns \
    png-indexed-8-interlaced; do
    cp "$formats/$name.png" corpus/formats/
done
for name in jpeg-baseline-420 jpeg-progressive-420 jpeg-grey jpeg-cmyk jpeg-ycck jpeg-orientation-6; do
    cp "$formats/$name.jpg" corpus/formats/
done
png=$formats/png-truecolour-8.png
head -c $(($(stat -c %s "$png") - 20)) "$png" > corpus/formats/png-cut-in-image-data.png
jpeg=$formats/jpeg-progressive-420.jpg
head -c $(($(stat -c %s "$jpeg") / 2)) "$jpeg" > corpus/formats/jpeg-cut-between-scans.jpg
# Each signature whole, and one byte short or one byte off, which detection
# must not take for the format.
printf 'BM' > corpus/formats/signature-bmp
printf 'BN\000\000' > corpus/formats/signature-bmp-off
printf 'BA' > corpus/formats/signature-bitmap-array
printf '\211PNG\r\n\032' > corpus/formats/signature-png-short
printf '\377\330\377' > corpus/formats/signature-jpeg
printf '\377\330\000\000' > corpus/formats/signature-jpeg-without-marker
printf 'GIF89a' > corpus/formats/signature-gif
printf 'GIF88a' > corpus/formats/signature-gif-off
printf 'MM\000*' > corpus/formats/signature-tiff
printf 'II*\001' > corpus/formats/signature-tiff-off
printf 'RIFF\000\000\000\000WEBP' > corpus/formats/signature-webp
printf 'RIFF\000\000\000\000WEBQ' > corpus/formats/signature-webp-off
# The frame header of the baseline file claims 700 x 500 pixels: the decoder
# allocates them and then finds the scan far too short.
/usr/bin/python3 - "$formats/jpeg-baseline-420.jpg" corpus/formats/jpeg-claims-700x500.jpg <<'PYTHON'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
frame = data.index(b"\xff\xc0")
data[frame + 5:frame + 9] = (500).to_bytes(2, "big") + (700).to_bytes(2, "big")
open(sys.argv[2], "wb").write(data)
PYTHON
