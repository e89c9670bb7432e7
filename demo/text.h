#pragma once

// "{}" placeholders filled in order: enough for the demo's markup and files
// (the compiler in use has no std::format yet).

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace dravna::demo {

inline std::string textOf(std::string_view s) { return std::string(s); }
template <class N>
    requires std::is_arithmetic_v<N>
std::string textOf(N n) {
    return std::to_string(n);
}

template <class... A>
std::string fill(std::string_view pattern, const A&... args) {
    const std::vector<std::string> parts = {textOf(args)...};
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && next < parts.size()) {
            out += parts[next++];
            ++i;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace dravna::demo
