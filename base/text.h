#pragma once

// Letter case: ASCII for package names, archive paths, hosts and JSON keys;
// Unicode case folding for whole names.

#include <string>
#include <string_view>

namespace dravna {

inline char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

// prefix must already be lower case.
inline bool startsWithLower(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && lowerAscii(s.substr(0, prefix.size())) == prefix;
}

// Comparisons under Unicode simple case folding (RE2's case-insensitive
// matching), so "ИГРЫ" equals "игры" and "É" equals "é". Text that is not
// valid UTF-8 is compared byte for byte.
bool equalFold(std::string_view a, std::string_view b);
bool containsFold(std::string_view text, std::string_view needle);

}  // namespace dravna
