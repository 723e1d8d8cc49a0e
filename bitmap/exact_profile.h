#pragma once

// The Exact profile of the reader: what BMPImage::Load has always done, over
// a ByteSource, so that it reads a file by name, a stream or bytes in memory
// alike.

#include "bitmap/bmp_decoder.h"
#include "bitmap/byte_source.h"

namespace florwash {

// Reads source from its start by the Exact profile (options.profile is not
// consulted). The image is left as Load leaves it, refusals included.
DecodeStatus ReadExactProfile(ByteSource& source, BMPImage& image, const DecodeOptions& options);

}  // namespace florwash
