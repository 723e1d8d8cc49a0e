#include "cli/whole_number.h"

#include <algorithm>
#include <cctype>

namespace florwash {

const CLI::Validator& WholeNumber() {
    static const CLI::Validator check(
        [](const std::string& value) -> std::string {
            const std::size_t sign = !value.empty() && (value.front() == '-' || value.front() == '+') ? 1 : 0;
            const bool digits =
                value.size() > sign && std::all_of(value.begin() + static_cast<std::ptrdiff_t>(sign), value.end(),
                                                   [](unsigned char c) { return std::isdigit(c) != 0; });
            return digits ? std::string() : "'" + value + "' is not a whole number";
        },
        "", "whole number");
    return check;
}

}  // namespace florwash
