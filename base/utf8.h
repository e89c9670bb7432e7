#pragma once

// UTF-8 repair: every byte that does not start a valid sequence becomes
// U+FFFD, for texts read from outside and texts the program writes.

#include <string>
#include <string_view>

namespace dravna {

bool isValidUtf8(std::string_view text);
// The text with each invalid byte replaced by U+FFFD.
std::string repairUtf8(std::string_view text);

}  // namespace dravna
