/*
 * Maps an archive entry to a target path by the game's install rules, and screens such paths.
 * placeFile tries three things in turn: a folder named like a rule's route, then the file's
 * extension, then the last default rule or a built-in plugins rule. The chosen rule's tracking
 * decides whether the package gets its own subfolder. staysInFolder and safeJoin reject targets
 * that leave that subfolder or the game folder.
 */
#include "install/placement.h"

#include <vector>

#include "base/text.h"
#include "platform/paths.h"

namespace dravna {

namespace {

// Used only when no rule matches and the game has no default rule.
const InstallRule kFallbackRule{.Route = "BepInEx/plugins", .Ext = {}, .Tracking = "subdir", .IsDefault = false};

// Outer slashes are dropped and empty middle parts kept, so "/a//b/" gives a, "", b. The result
// always has at least one part, so placeFile may call back().
std::vector<std::string_view> splitParts(std::string_view name) {
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    while (!name.empty() && name.back() == '/') name.remove_suffix(1);
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t slash = name.find('/', start);
        parts.push_back(name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return parts;
        start = slash + 1;
    }
}

// Only a route's last folder is compared with entry folders: "BepInEx/plugins/" gives "plugins".
std::string_view lastElement(std::string_view route) {
    const size_t end = route.find_last_not_of('/');
    if (route.empty()) return ".";
    if (end == std::string_view::npos) return "/";
    route = route.substr(0, end + 1);
    const size_t slash = route.rfind('/');
    return slash == std::string_view::npos ? route : route.substr(slash + 1);
}

std::string joinParts(const std::vector<std::string_view>& parts, size_t from) {
    std::string joined;
    for (size_t i = from; i < parts.size(); ++i) {
        if (!joined.empty()) joined += '/';
        joined += parts[i];
    }
    return slashJoin({joined});
}

const InstallRule* byRoute(const Game& game, std::string_view first) {
    for (const auto& rule : game.InstallRules)
        if (equalFold(lastElement(rule.Route), first)) return &rule;
    return nullptr;
}

// The first matching extension, unless a later match longer than 4 bytes
// (a compound one like ".mm.dll") overrides it.
const InstallRule* byExtension(const Game& game, std::string_view fileName) {
    const std::string lower = lowerAscii(fileName);
    const InstallRule* chosen = nullptr;
    // Case is ignored on both sides. With ".dll" in an earlier rule and ".mm.dll" in a later one,
    // "X.mm.dll" takes the later rule; in the reverse order the ".mm.dll" rule stays, since ".dll"
    // is only 4 bytes.
    for (const auto& rule : game.InstallRules)
        for (const auto& ext : rule.Ext)
            if (lower.ends_with(lowerAscii(ext)) && (!chosen || ext.size() > 4)) chosen = &rule;
    return chosen;
}

const InstallRule* lastDefault(const Game& game) {
    const InstallRule* chosen = nullptr;
    for (const auto& rule : game.InstallRules)
        if (rule.IsDefault) chosen = &rule;
    return chosen;
}

bool hasDriveLetter(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'));
}

}  // namespace

Placement placeFile(const Game& game, const std::string& fullName, std::string_view name) {
    std::vector<std::string_view> parts = splitParts(name);
    // A leading BepInEx folder is skipped, so "BepInEx/plugins/a.dll" and "plugins/a.dll" place
    // alike; a lone part so named is kept.
    size_t first = parts.size() >= 2 && equalFold(parts[0], "BepInEx") ? 1 : 0;
    const InstallRule* rule = nullptr;
    std::string rest;
    // The outermost folder named like a route decides, at any depth: authors
    // often wrap their files in a folder of their own ("Mod/patchers/X.dll").
    for (size_t i = first; i + 1 < parts.size() && !rule; ++i)
        if ((rule = byRoute(game, parts[i]))) rest = joinParts(parts, i + 1);
    // The route search already set rest to what follows the matched folder.
    if (rule) {
    } else if ((rule = byExtension(game, parts.back()))) {
        // A non-default subdir rule keeps only the file name, dropping any folders wrapped around
        // it.
        const bool fileOnly = !rule->IsDefault && rule->Tracking == "subdir";
        rest = joinParts(parts, fileOnly ? parts.size() - 1 : first);
    } else {
        rule = lastDefault(game);
        if (!rule) rule = &kFallbackRule;
        rest = joinParts(parts, first);
    }
    if (rule->Tracking != "subdir") return Placement{slashJoin({rule->Route, rest}), "", true, slashJoin({rule->Route})};
    std::string packageDir = slashJoin({rule->Route, fullName});
    // With route "BepInEx/patchers", fullName "Ns-Pkg" and entry "Mod/patchers/X.dll", rest is
    // "X.dll" and the target is "BepInEx/patchers/Ns-Pkg/X.dll".
    std::string target = slashJoin({packageDir, rest});
    return Placement{std::move(target), packageDir, false, std::move(packageDir)};
}

bool staysInFolder(const Placement& place) {
    // The added "/" stops a sibling such as "Ns-PkgX/a" passing as inside "Ns-Pkg", and the length
    // test rejects the folder itself.
    return place.folder.empty() ||
           (place.target.size() > place.folder.size() && place.target.starts_with(place.folder + "/"));
}

Result<std::string> safeJoin(const std::string& gameFolder, std::string_view rel) {
    std::string slashed(rel);
    // Backslashes become slashes first, so Windows-style names meet the same checks.
    for (char& c : slashed)
        if (c == '\\') c = '/';
    const std::string clean = slashJoin({slashed});
    const bool escapes = clean == ".." || clean.starts_with("../");
    const bool rooted = clean.starts_with("/");
    // The game folder itself is never a target: removing it would delete the game.
    const bool whole = clean.empty() || clean == ".";
    if (escapes || rooted || whole || hasDriveLetter(clean) || rel.find('\0') != std::string_view::npos)
        return fail("недопустимый путь в архиве: " + std::string(rel));
    return nativeJoin({gameFolder, clean});
}

}  // namespace dravna
