#pragma once

#include <string_view>

namespace dravna {

// Comparisons under Unicode simple case folding (RE2's case-insensitive
// matching), so "ИГРЫ" equals "игры" and "É" equals "é". Text that is not
// valid UTF-8 is compared byte for byte.
bool equalFold(std::string_view a, std::string_view b);
bool containsFold(std::string_view text, std::string_view needle);

}  // namespace dravna
