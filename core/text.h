#pragma once

// ASCII letter case, for package names, archive paths, hosts and JSON keys
// (discovery/case_fold.h folds whole Unicode names).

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

}  // namespace dravna
