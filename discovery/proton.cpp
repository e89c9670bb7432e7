#include "discovery/proton.h"

#include <cstdint>
#include <filesystem>
#include <charconv>

#include "base/files.h"
#include "base/text.h"
#include "discovery/running.h"
#include "discovery/steam.h"
#include "platform/paths.h"

namespace dravna {

namespace {

constexpr std::string_view kHeader = "WINE REGISTRY Version 2";
// Key paths are written with doubled backslashes; Wine compares them without regard to case.
constexpr std::string_view kSection = R"([Software\\Wine\\DllOverrides])";
constexpr std::string_view kValueName = R"("winhttp"=)";
constexpr std::string_view kValue = R"("native,builtin")";
constexpr std::string_view kCannotSet = "не удалось настроить Proton для модов: ";

struct Line {
    size_t begin = 0;  // first character
    size_t end = 0;    // end of the text, before "\r\n" or "\n"
    size_t next = 0;   // start of the next line
};

Line lineAt(std::string_view text, size_t begin) {
    const size_t lf = text.find('\n', begin);
    Line line{begin, lf == std::string_view::npos ? text.size() : lf, 0};
    line.next = lf == std::string_view::npos ? text.size() : lf + 1;
    if (line.end > begin && text[line.end - 1] == '\r') --line.end;
    return line;
}

std::string_view content(std::string_view text, const Line& line) {
    return text.substr(line.begin, line.end - line.begin);
}

bool isBlank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// Where a value ends: Wine wraps long hex values over lines ending in "\".
size_t valueEnd(std::string_view text, Line line) {
    while (line.end > line.begin && text[line.end - 1] == '\\' && line.next < text.size())
        line = lineAt(text, line.next);
    return line.end;
}

// Wine's "#time=" line: the FILETIME (100 ns since 1601) in lower-case hex.
std::string fileTimeHex(std::time_t now) {
    constexpr uint64_t kEpochGap = 11644473600;  // seconds from 1601 to 1970
    const uint64_t ticks = (static_cast<uint64_t>(now) + kEpochGap) * 10'000'000;
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, ticks, 16).ptr;
    return std::string(digits, end);
}

// The Steam library whose steamapps/common holds the folder, or "".
std::string libraryOf(const std::string& gameFolder) {
    const auto common = fsPath(nativeClean(gameFolder)).parent_path();
    const auto apps = common.parent_path();
    if (!equalFold(utf8Path(common.filename()), "common") || !equalFold(utf8Path(apps.filename()), "steamapps"))
        return "";
    return utf8Path(apps.parent_path());
}

bool hasWindowsExe(const Game& game) {
    for (const auto& name : game.Exe)
        if (endsWithExe(name)) return true;
    return false;
}

Result<std::optional<std::string>> readWithOverride(const std::string& userReg) {
    DRAVNA_TRY_ASSIGN(auto text, readFile(userReg));
    auto changed = withWinhttpOverride(text, std::time(nullptr));
    if (!changed) return fail(Error::wrap(userReg + ": ", std::move(changed).error()));
    return changed;
}

}  // namespace

Result<std::optional<std::string>> withWinhttpOverride(std::string_view text, std::time_t now) {
    const Line first = lineAt(text, 0);
    if (content(text, first) != kHeader) return fail("это не файл реестра Wine");
    const std::string_view eol = text.substr(first.end, first.next - first.end) == "\r\n" ? "\r\n" : "\n";

    std::optional<Line> last;  // the override section's last non-blank line so far
    for (size_t pos = first.next; pos < text.size();) {
        const Line line = lineAt(text, pos);
        pos = line.next;
        const std::string_view s = content(text, line);
        if (s.starts_with('[')) {
            if (last) break;
            if (startsWithLower(s, lowerAscii(kSection))) last = line;
            continue;
        }
        if (!last || isBlank(s)) continue;
        if (!startsWithLower(s, kValueName)) {
            last = line;
            continue;
        }
        const size_t from = line.begin + kValueName.size();
        const size_t to = valueEnd(text, line);
        if (text.substr(from, to - from) == kValue) return std::nullopt;
        std::string out(text);
        out.replace(from, to - from, kValue);
        return out;
    }

    std::string out(text);
    const std::string value = std::string(kValueName) + std::string(kValue);
    if (last) {
        // A last line without a line break gets one before the new value.
        const std::string add = (last->next == last->end ? std::string(eol) : "") + value + std::string(eol);
        out.insert(last->next, add);
        return out;
    }
    if (!out.ends_with('\n')) out += eol;
    const std::string nl(eol);
    out += nl + std::string(kSection) + " " + std::to_string(static_cast<int64_t>(now)) + nl;
    out += "#time=" + fileTimeHex(now) + nl + value + nl;
    return out;
}

std::string protonUserReg(const Platform& platform, const Game& game, const std::string& gameFolder) {
    for (const std::string& library : {libraryOf(gameFolder), steamRoot(platform)}) {
        if (library.empty()) continue;
        const std::string userReg =
            nativeJoin({library, "steamapps", "compatdata", game.SteamID, "pfx", "user.reg"});
        if (isRegularEntry(userReg)) return userReg;
    }
    return "";
}

Result<std::string> ensureProtonOverride(const Platform& platform, const Game& game, const std::string& gameFolder) {
#ifdef _WIN32
    (void)platform, (void)game, (void)gameFolder;
    return std::string();
#else
    if (game.SteamID.empty() || !hasWindowsExe(game) || libraryOf(gameFolder).empty()) return std::string();
    // Proton makes the prefix on the game's first start; one we made would make it skip that.
    const std::string userReg = protonUserReg(platform, game, gameFolder);
    if (userReg.empty()) return std::string(kProtonFirstRun);
    auto changed = readWithOverride(userReg);
    if (changed && !*changed) return std::string(kProtonReady);
    // A game without BepInEx keeps its registry as the player left it.
    if (!isDirectory(nativeJoin({gameFolder, "BepInEx", "core"}))) return std::string();
    if (!changed) return fail(Error::wrap(std::string(kCannotSet), std::move(changed).error()));
    // Wine writes user.reg back when the game exits, which would undo the change.
    if (running(platform, game.Exe)) return std::string();
    if (auto written = writeFileAtomic(userReg, **changed); !written)
        return fail(Error::wrap(std::string(kCannotSet), std::move(written).error()));
    return std::string(kProtonReady);
#endif
}

}  // namespace dravna
