/*
 * Cleans and joins paths purely as text, touching no file system. cleanElements does the shared
 * element work. windowsClean first turns "/" into "\" and splits off a drive or share prefix,
 * found by windowsVolumeLength. The join functions glue the non-empty parts with a separator, then
 * clean the result. nativeJoin and nativeClean pick the rule set at compile time through _WIN32.
 */
#include "platform/paths.h"

#include <vector>

namespace dravna {

// Cleans the part after any volume: elements split on sep, "." and empty
// ones dropped, ".." eats the element before it (at a root it is dropped,
// in a relative path with nothing before it it stays).
static std::string cleanElements(std::string_view rest, char sep, bool keepLeadingDotDot) {
    // A leading separator is remembered so the result keeps exactly one.
    const bool rooted = !rest.empty() && rest.front() == sep;
    std::vector<std::string_view> out;
    size_t i = 0;
    // The `<=` bound processes the element after the last separator. With an empty rest, the loop
    // runs once on an empty element and skips it.
    while (i <= rest.size()) {
        size_t j = rest.find(sep, i);
        if (j == std::string_view::npos) j = rest.size();
        std::string_view elem = rest.substr(i, j - i);
        i = j + 1;
        if (elem.empty() || elem == ".") continue;
        if (elem == "..") {
            // ".." removes the element before it unless that element is itself a kept "..".
            // "a/b/../c" becomes "a/c", while "../../x" stays "../../x".
            if (!out.empty() && out.back() != "..") {
                out.pop_back();
                continue;
            }
            // At a root "/.." becomes "/". Every call in this file passes keepLeadingDotDot true,
            // so a relative leading ".." is kept.
            if (rooted || !keepLeadingDotDot) continue;
        }
        out.push_back(elem);
    }
    // "/a//b/" becomes "/a/b", and "/" stays "/".
    std::string result = rooted ? std::string(1, sep) : std::string();
    for (size_t k = 0; k < out.size(); ++k) {
        if (k) result += sep;
        result += out[k];
    }
    return result;
}

static bool isSlash(char c) { return c == '\\' || c == '/'; }

// "C:" or "\\server\share" at the start of a Windows path; its length.
static size_t windowsVolumeLength(std::string_view p) {
    // A drive letter gives a volume of length 2: "C:\x" splits into "C:" and a rooted "\x".
    if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'))) return 2;
    // A share needs two separators, then a server name that does not start with a separator or
    // ".". "\\srv\share\dir" gives length 11, the length of "\\srv\share".
    if (p.size() >= 5 && isSlash(p[0]) && isSlash(p[1]) && !isSlash(p[2]) && p[2] != '.') {
        size_t n = 3;
        while (n < p.size() && !isSlash(p[n])) ++n;
        // A share prefix with no share name, such as "\\srv" or "\\srv\", is not treated as a
        // volume.
        if (n >= p.size()) return 0;
        ++n;
        if (n >= p.size() || isSlash(p[n])) return 0;
        while (n < p.size() && !isSlash(p[n])) ++n;
        return n;
    }
    return 0;
}

// For example, "C:/a/./b/../c/" becomes "C:\a\c", "C:/" becomes "C:\", and "" becomes ".".
std::string windowsClean(std::string_view path) {
    std::string p(path);
    for (char& c : p)
        if (c == '/') c = '\\';
    const size_t volLen = windowsVolumeLength(p);
    std::string volume = p.substr(0, volLen);
    std::string rest = cleanElements(std::string_view(p).substr(volLen), '\\', true);
    if (volume.empty() && rest.empty()) return ".";
    return volume + rest;
}

// Empty parts are skipped so they add no doubled separators; all parts empty gives "".
static std::string joinNonEmpty(std::initializer_list<std::string_view> parts, char sep) {
    std::string joined;
    bool any = false;
    for (auto part : parts) {
        if (part.empty()) continue;
        if (any) joined += sep;
        joined += part;
        any = true;
    }
    return joined;
}

std::string windowsJoin(std::initializer_list<std::string_view> parts) {
    std::string joined = joinNonEmpty(parts, '\\');
    // An all-empty join returns "" without cleaning, so it never becomes ".".
    return joined.empty() ? joined : windowsClean(joined);
}

// Like windowsClean without volumes: "" gives "." and "/.." gives "/".
std::string posixClean(std::string_view path) {
    std::string rest = cleanElements(path, '/', true);
    return rest.empty() ? "." : rest;
}

std::string posixJoin(std::initializer_list<std::string_view> parts) {
    std::string joined = joinNonEmpty(parts, '/');
    return joined.empty() ? joined : posixClean(joined);
}

// Unlike posixJoin, an empty result stays "": {"a", ".."} gives "" here, where posixJoin gives
// ".".
std::string slashJoin(std::initializer_list<std::string_view> parts) {
    std::string joined = joinNonEmpty(parts, '/');
    if (joined.empty()) return joined;
    std::string clean = cleanElements(joined, '/', true);
    return clean;
}

std::string nativeJoin(std::initializer_list<std::string_view> parts) {
#ifdef _WIN32
    return windowsJoin(parts);
#else
    return posixJoin(parts);
#endif
}

std::string nativeClean(std::string_view path) {
#ifdef _WIN32
    return windowsClean(path);
#else
    return posixClean(path);
#endif
}

}  // namespace dravna
