#pragma once

#include <cstdint>
#include <string>

#include "decode_status.h"

namespace florwash {

// Why Load refused a file, or why Save could not write one. Load and Save keep
// their boolean results; LoadWithStatus and SaveWithStatus give these records
// for callers that want to tell a user what went wrong. Load is the Exact
// profile of the library's one BMP reader, so its record is the reader's.

using LoadError = DecodeError;
using LoadStatus = DecodeStatus;

enum class SaveError {
    None,
    CannotOpen,   // the path could not be opened for writing
    WriteFailed,  // a write or the final close failed (a full disk, say)
    TooLarge,     // the file would exceed the 4 GiB that bfSize can describe
};

struct SaveStatus {
    SaveError error = SaveError::None;
    int systemError = 0;  // errno of the failed open, write or close

    bool ok() const { return error == SaveError::None; }
    std::string Describe() const;
};

}  // namespace florwash
