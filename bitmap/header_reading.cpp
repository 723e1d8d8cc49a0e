/*
 * Reads the two header records field by field through ReadField. Using &= rather than && keeps
 * every later field read even after one fails, and any failure makes the result false.
 */
#include "bitmap/header_reading.h"

#include "bitmap/header_fields.h"
#include "bitmap/little_endian_fields.h"

namespace florwash {

bool ReadFileHeaderAfterType(BITMAPFILEHEADER& header, std::FILE* file) {
    bool complete = true;
    VisitFileHeaderAfterType(header, [&](auto& field) { complete &= ReadField(field, file); });
    return complete;
}

bool ReadInfoHeader(BITMAPINFOHEADER& header, std::FILE* file) {
    bool complete = true;
    VisitInfoHeader(header, [&](auto& field) { complete &= ReadField(field, file); });
    return complete;
}

}  // namespace florwash
