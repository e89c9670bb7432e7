/*
 * Hides the player's home folder and user names in text meant for a report. privateNames collects
 * the home folder and candidate user names from the environment. withoutPrivate then makes two
 * passes, each scanning byte by byte with ASCII case ignored and matching only at boundaries:
 * first every path into the home folder becomes "~", then each collected name becomes "<имя>".
 */
#include "bepinex/privacy.h"

#include <algorithm>
#include <cctype>

#include "base/text.h"

namespace dravna {

namespace {

using std::string_view;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// A byte that continues a name: a path or a word does not end before it.
bool isNameByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    // '.' and '-' continue a name, so a home of "/home/bob" does not match inside "/home/bob.old"
    // or "/home/bob-2".
    return std::isalnum(u) || u >= 0x80 || c == '_' || c == '-' || c == '.';
}

bool isWordByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || u >= 0x80 || c == '_';
}

// Either slash matches either slash, so "/home/bob" also matches "\home\bob".
bool sameChar(char a, char b) { return (isSeparator(a) && isSeparator(b)) || lowerAscii(a) == lowerAscii(b); }

// Whether text holds the path at `at`, separators and ASCII letter case aside.
bool pathAt(string_view text, size_t at, string_view path) {
    if (text.size() - at < path.size()) return false;
    for (size_t i = 0; i < path.size(); ++i)
        if (!sameChar(text[at + i], path[i])) return false;
    return true;
}

std::string withoutHome(string_view text, string_view home) {
    while (home.size() > 1 && isSeparator(home.back())) home.remove_suffix(1);
    // "/" or "C:" alone is no one's own folder.
    if (home.size() < 3) return std::string(text);
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t end = i + home.size();
        // Both ends must be boundaries, so "/home/bobby" is left alone for a home of "/home/bob".
        if (pathAt(text, i, home) && (end == text.size() || !isNameByte(text[end])) &&
            (i == 0 || !isNameByte(text[i - 1]))) {
            // Wine shows the home folder of Linux as "Z:\home\name".
            if (home.front() == '/' && out.size() >= 2 && out.back() == ':' && lowerAscii(out[out.size() - 2]) == 'z')
                out.resize(out.size() - 2);
            // For a home starting with "/", a "Z:" of either case written just before the match is
            // dropped first, so "Z:\home\bob\x" becomes "~\x".
            out += '~';
            i = end;
            continue;
        }
        out += text[i++];
    }
    return out;
}

std::string withoutWord(string_view text, string_view word) {
    const std::string lower = lowerAscii(word);
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t end = i + word.size();
        // Only '_' joins a word besides letters, digits and non-ASCII bytes, so "bob.txt" becomes
        // "<имя>.txt" while "bob_x" stays as it is.
        if (end <= text.size() && lowerAscii(text.substr(i, word.size())) == lower &&
            (i == 0 || !isWordByte(text[i - 1])) && (end == text.size() || !isWordByte(text[end]))) {
            out += "<имя>";
            i = end;
            continue;
        }
        out += text[i++];
    }
    return out;
}

}  // namespace

PrivateNames privateNames(const Environment& env) {
    PrivateNames names;
    names.home = env.homeDir();
    string_view home = names.home;
    while (!home.empty() && isSeparator(home.back())) home.remove_suffix(1);
    const size_t slash = home.find_last_of("/\\");
    const auto addUser = [&](string_view user) {
        // Names shorter than two bytes are skipped, and so are repeats; this also keeps an empty
        // name from matching at every position.
        if (user.size() >= 2 && std::find(names.users.begin(), names.users.end(), user) == names.users.end())
            names.users.emplace_back(user);
    };
    // The first candidate is the home folder's last component, taken after trailing separators are
    // removed.
    if (slash != string_view::npos) addUser(home.substr(slash + 1));
    for (const char* var : {"USER", "USERNAME", "LOGNAME"}) addUser(env.get(var));
    return names;
}

std::string withoutPrivate(string_view text, const PrivateNames& names) {
    // Paths go first, so a path into the home folder becomes "~" as a whole instead of only its
    // user name being replaced.
    std::string out = withoutHome(text, names.home);
    for (const auto& user : names.users) out = withoutWord(out, user);
    return out;
}

}  // namespace dravna
