// Apart from test_support.cpp, which the fuzz targets share without GoogleTest.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace dravna::test {

std::string replacedOnce(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace dravna::test
