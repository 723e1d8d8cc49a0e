#pragma once

// Test names for parameters that carry a fixture's file name.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace florwash {

// The parameter's name with hyphens made underscores, as test names need:
// "png-grey-16" names the test png_grey_16.
struct FixtureTestName {
    template <typename Fixture>
    std::string operator()(const ::testing::TestParamInfo<Fixture>& info) const {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    }
};

}  // namespace florwash
