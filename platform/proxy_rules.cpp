/*
 * Reads Windows proxy-setting texts. entries splits a list on ";", ",", spaces and line breaks.
 * proxyForScheme picks the entry named for a scheme, or else the first unnamed one. proxyBypassed
 * tests a host against "<local>" and wildcard patterns through the recursive matches.
 */
#include "platform/proxy_rules.h"

#include "base/text.h"

#include <vector>

namespace dravna {

namespace {

// The entries of a list separated by ";", "," or white space.
std::vector<std::string_view> entries(std::string_view list) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < list.size()) {
        // "http=a:1; https=b:2" yields "http=a:1" and "https=b:2"; the empty gap between ";" and "
        // " is dropped.
        const size_t end = list.find_first_of("; ,\t\r\n", i);
        const std::string_view entry = list.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
        if (!entry.empty()) out.push_back(entry);
        if (end == std::string_view::npos) break;
        i = end + 1;
    }
    return out;
}

// "*" stands for any run of characters; the rest compares without case.
bool matches(std::string_view pattern, std::string_view text) {
    // "*" tries every length it could consume, including all of the remaining text. "*.lan"
    // against "nas.LAN" succeeds when the star takes "nas".
    if (pattern.empty()) return text.empty();
    if (pattern.front() == '*') {
        for (size_t skip = 0; skip <= text.size(); ++skip)
            if (matches(pattern.substr(1), text.substr(skip))) return true;
        return false;
    }
    return !text.empty() && lowerAscii(pattern.front()) == lowerAscii(text.front()) && matches(pattern.substr(1), text.substr(1));
}

}  // namespace

// A named entry wins whatever its position, while the first unnamed entry is kept as a fallback.
// With "a:1;https=b:2", "https" gives "b:2" and "http" gives "a:1". Scheme names compare with
// case, and an empty list gives "".
std::string proxyForScheme(std::string_view list, std::string_view scheme) {
    std::string_view any;
    for (const std::string_view entry : entries(list)) {
        const size_t eq = entry.find('=');
        if (eq == std::string_view::npos) {
            if (any.empty()) any = entry;
            continue;
        }
        if (entry.substr(0, eq) == scheme) return std::string(entry.substr(eq + 1));
    }
    return std::string(any);
}

bool proxyBypassed(std::string_view bypass, std::string_view host) {
    for (const std::string_view entry : entries(bypass)) {
        // "<local>" matches only dotless hosts such as "nas"; otherwise the remaining entries are
        // still tried.
        if (entry == "<local>") {
            if (host.find('.') == std::string_view::npos) return true;
            continue;
        }
        if (matches(entry, host)) return true;
    }
    return false;
}

}  // namespace dravna
