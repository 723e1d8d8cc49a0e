#pragma once

#include <CLI/CLI.hpp>

namespace florwash {

// The check of every numeric option, put before its range check: "--width:
// 'abc' is not a whole number" rather than a range message for a value that
// is no number at all. Digits with an optional sign.
const CLI::Validator& WholeNumber();

}  // namespace florwash
