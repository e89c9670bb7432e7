#include "discovery/steam.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <utility>

#include <re2/re2.h>

#include "base/files.h"
#include "base/text.h"
#include "discovery/probes.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace dravna {

namespace {

// Steam's key-value files are searched, not parsed as a tree. Byte by byte
// (Latin-1), because Linux folder names need not be UTF-8.
RE2::Options byteOptions() {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    return options;
}

const RE2& libraryPattern() {
    static const RE2 re(R"re("path"\s+"([^"]+)")re", byteOptions());
    return re;
}

const RE2& installDirPattern() {
    static const RE2 re(R"re("installdir"\s+"([^"]+)")re", byteOptions());
    return re;
}

const RE2& stateFlagsPattern() {
    static const RE2 re(R"re("StateFlags"\s+"(\d+)")re", byteOptions());
    return re;
}

// Group 1 of the first match, or nothing.
std::optional<std::string> firstGroup(const std::string& text, const RE2& pattern) {
    std::string group;
    if (!RE2::PartialMatch(text, pattern, &group)) return std::nullopt;
    return group;
}

// Steam's fully-installed bit (4). Only the last three digits decide it, as
// 1000 is a multiple of 8, so any length of number is read correctly.
bool installedBit(const std::string& digits) {
    const std::string_view tail = std::string_view(digits).substr(digits.size() > 3 ? digits.size() - 3 : 0);
    int value = 0;
    std::from_chars(tail.data(), tail.data() + tail.size(), value);
    return (value & 4) != 0;
}

// On Linux the data base folder is $XDG_DATA_HOME, else ~/.local/share.
std::vector<std::string> defaultSteamFolders(const Environment& env) {
#ifdef _WIN32
    (void)env;
    return {"C:\\Program Files (x86)\\Steam", "C:\\Program Files\\Steam"};
#else
    std::vector<std::string> folders;
    const std::string home = env.homeDir();
    if (!home.empty()) folders.push_back(nativeJoin({home, ".steam", "steam"}));
    if (const std::string data = env.dataBase(); !data.empty()) folders.push_back(nativeJoin({data, "Steam"}));
    if (!home.empty()) {
        folders.push_back(nativeJoin({home, ".var", "app", "com.valvesoftware.Steam", ".local", "share", "Steam"}));
        folders.push_back(nativeJoin({home, "snap", "steam", "common", ".local", "share", "Steam"}));
    }
    return folders;
#endif
}

// Equal under case folding, or one folder reached by two names (on Linux
// ~/.steam/steam is a link to ~/.local/share/Steam).
bool sameFolder(const std::string& a, const std::string& b) {
    if (equalFold(a, b)) return true;
    std::error_code ec;
    return std::filesystem::equivalent(fsPath(a), fsPath(b), ec) && !ec;
}

// A manifest's installdir names one folder inside steamapps/common; one that
// climbs out of it, or names it, must not make the library a game folder.
bool insideFolder(const std::string& folder, const std::string& path) {
    return path.size() > folder.size() + 1 && path.starts_with(folder) &&
           (path[folder.size()] == '/' || path[folder.size()] == '\\');
}

}  // namespace

std::string collapseBackslashPairs(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') ++i;
    }
    return out;
}

std::string steamRoot(const Platform& platform) {
    static const std::pair<RegistryRoot, const char*> keys[] = {
        {RegistryRoot::CurrentUser, "Software\\Valve\\Steam"},
        {RegistryRoot::CurrentUser, "SOFTWARE\\WOW6432Node\\Valve\\Steam"},
        {RegistryRoot::LocalMachine, "Software\\Valve\\Steam"},
        {RegistryRoot::LocalMachine, "SOFTWARE\\WOW6432Node\\Valve\\Steam"},
    };
    for (const auto& [root, key] : keys) {
        for (const auto& value : platform.registry->readStrings(root, key, {"SteamPath", "InstallPath"}))
            if (!value.empty()) return nativeClean(value);
    }
    for (const auto& folder : defaultSteamFolders(*platform.environment))
        if (isDirectory(folder)) return folder;
    return "";
}

std::vector<std::string> steamLibraries(const Platform& platform) {
    const std::string root = steamRoot(platform);
    if (root.empty()) return {};
    std::vector<std::string> libraries{root};
    const auto text = readFile(nativeJoin({root, "steamapps", "libraryfolders.vdf"}));
    if (!text) return libraries;
    re2::StringPiece rest(*text);
    std::string path;
    while (RE2::FindAndConsume(&rest, libraryPattern(), &path)) {
        std::string folder = nativeClean(collapseBackslashPairs(path));
        bool known = false;
        for (const auto& library : libraries) known = known || sameFolder(library, folder);
        if (!known) libraries.push_back(std::move(folder));
    }
    return libraries;
}

std::string findSteamGame(const Platform& platform, const std::string& steamId, const std::string& steamFolder,
                          const List<std::string>& exe) {
    for (const auto& library : steamLibraries(platform)) {
        const std::string apps = nativeJoin({library, "steamapps"});
        if (const auto manifest = readFile(nativeJoin({apps, "appmanifest_" + steamId + ".acf"}))) {
            // A manifest without the installed bit hides this whole library.
            if (const auto flags = firstGroup(*manifest, stateFlagsPattern()); flags && !installedBit(*flags)) continue;
            if (const auto dir = firstGroup(*manifest, installDirPattern())) {
                const std::string common = nativeJoin({apps, "common"});
                const std::string folder = nativeJoin({common, *dir});
                if (insideFolder(common, folder) && isDirectory(folder)) return folder;
            }
        }
        if (steamFolder.empty()) continue;
        const std::string folder = nativeJoin({apps, "common", steamFolder});
        if (hasExe(folder, exe)) return folder;
    }
    return "";
}

}  // namespace dravna
