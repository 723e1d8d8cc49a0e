#pragma once

#include <cstdint>
#include <initializer_list>

#include <CLI/CLI.hpp>

namespace florwash {

// The checks of the numeric options. Their messages start "must be", so that
// the option's name before them makes a sentence: "--radius must be a whole
// number from 1 to 50, not '1.5'". They add nothing to the help, whose text
// gives the range in words.
CLI::Validator WholeNumberIn(std::int64_t least, std::int64_t most);
CLI::Validator WholeNumberOneOf(std::initializer_list<std::int64_t> choices);

}  // namespace florwash
