#pragma once

// Lexical path rules, pure functions so both rule sets are testable anywhere.

#include <initializer_list>
#include <string>
#include <string_view>

namespace dravna {

// Windows rules: "/" becomes "\", runs of separators collapse (a share's
// leading "\\" stays), "." dropped, "x\.." dropped, trailing separator
// dropped except after a drive root; letter case kept.
std::string windowsClean(std::string_view path);
// Non-empty elements joined with "\" and cleaned; "" when all are empty.
std::string windowsJoin(std::initializer_list<std::string_view> parts);

// The same rules with "/" only, for POSIX paths.
std::string posixClean(std::string_view path);
std::string posixJoin(std::initializer_list<std::string_view> parts);

// Relative "/" paths inside records: empty parts ignored, cleaned, a ".."
// with nothing before it kept, no trailing "/"; nothing gives "".
std::string slashJoin(std::initializer_list<std::string_view> parts);

// The rules of the machine the program runs on.
std::string nativeJoin(std::initializer_list<std::string_view> parts);
std::string nativeClean(std::string_view path);

}  // namespace dravna
