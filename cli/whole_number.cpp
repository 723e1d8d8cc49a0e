/*
 * Builds CLI11 validators for the numeric options. ParseWholeNumber accepts only an optional sign
 * and decimal digits that fit in int64. NumberCheck wraps a predicate so that a refused value
 * gives "must be …, not '…'" and an accepted one gives the empty string CLI11 takes as a pass.
 * WholeNumberIn checks a closed range, and WholeNumberOneOf checks a listed set and names it in
 * words.
 */
#include "cli/whole_number.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace florwash {

namespace {

// Digits with an optional sign, within the range of std::int64_t.
std::optional<std::int64_t> ParseWholeNumber(const std::string& value) {
    // The sign is skipped only for the digit check. A '-' is left for from_chars, which parses it,
    // while a leading '+', which from_chars rejects, is stepped over below.
    const std::size_t sign = !value.empty() && (value.front() == '-' || value.front() == '+') ? 1 : 0;
    // An empty string or a lone sign has no digits and fails, as do "1.5" and " 7" on their
    // non-digits.
    const bool digits =
        value.size() > sign && std::all_of(value.begin() + static_cast<std::ptrdiff_t>(sign), value.end(),
                                           [](unsigned char c) { return std::isdigit(c) != 0; });
    if (!digits) return std::nullopt;
    std::int64_t number = 0;
    const char* first = value.data() + (value.front() == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(first, value.data() + value.size(), number);
    // Digits beyond int64's range, such as 9223372036854775808, make from_chars report
    // result_out_of_range, so they are refused instead of wrapped.
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return number;
}

CLI::Validator NumberCheck(std::function<bool(std::int64_t)> accepts, const std::string& expected) {
    return CLI::Validator(
        [accepts, expected](std::string& value) -> std::string {
            const std::optional<std::int64_t> number = ParseWholeNumber(value);
            return number && accepts(*number) ? std::string() : "must be " + expected + ", not '" + value + "'";
        },
        "", "whole number");
}

}  // namespace

CLI::Validator WholeNumberIn(std::int64_t least, std::int64_t most) {
    return NumberCheck([least, most](std::int64_t number) { return number >= least && number <= most; },
                       "a whole number from " + std::to_string(least) + " to " + std::to_string(most));
}

CLI::Validator WholeNumberOneOf(std::initializer_list<std::int64_t> choices) {
    const std::vector<std::int64_t> allowed(choices);
    std::string expected;
    for (std::size_t i = 0; i < allowed.size(); ++i) {
        // For example, {8, 16, 24} builds "8, 16 or 24", and a single choice gets no separator.
        if (i > 0) expected += i + 1 == allowed.size() ? " or " : ", ";
        expected += std::to_string(allowed[i]);
    }
    return NumberCheck(
        [allowed](std::int64_t number) { return std::find(allowed.begin(), allowed.end(), number) != allowed.end(); },
        expected);
}

}  // namespace florwash
