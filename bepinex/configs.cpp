/*
 * Lists, reads and rewrites the .cfg files under a game folder's BepInEx/config. Every public
 * entry passes through configFilePath. It refuses malformed relative paths, resolves links, and
 * requires the real file to lie inside the canonical config folder. listConfigs reads only each
 * file's start for its header and guesses the owning package from the manifest, while readConfig
 * and changeConfig parse the whole file into a ConfigDocument. The modification time works as a
 * version token: changeConfig holds a process-wide mutex, refuses when the time differs, splices
 * only the changed value bytes and writes atomically.
 */
#include "bepinex/configs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "base/files.h"
#include "base/text.h"
#include "bepinex/config_file.h"
#include "bepinex/config_values.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace dravna {

namespace {

constexpr std::string_view kConfigDir = "BepInEx/config/";
constexpr std::string_view kCoreConfig = "BepInEx/config/BepInEx.cfg";

std::unexpected<Error> badPath() { return fail("неверный путь к настройкам"); }

// The size must exceed 4, so a bare ".cfg" with no stem is not a config; the suffix compares
// case-insensitively, so "Mod.CFG" passes.
bool endsWithCfg(std::string_view name) { return name.size() > 4 && lowerAscii(name.substr(name.size() - 4)) == ".cfg"; }

bool isCore(std::string_view rel) { return lowerAscii(rel) == lowerAscii(kCoreConfig); }

// Assumes rel ends in the four bytes ".cfg": "BepInEx/config/sub/com.x.y.cfg" gives "com.x.y";
// with no slash, npos + 1 wraps to 0 and the whole text is the name.
std::string cfgStem(std::string_view rel) {
    const size_t slash = rel.rfind('/');
    const std::string_view name = rel.substr(slash + 1);
    return std::string(name.substr(0, name.size() - 4));
}

std::string titleOf(std::string_view rel, const CfgFile& header) {
    if (isCore(rel)) return "Настройки BepInEx";
    // A header without a plugin name falls back to the file stem, so a title is never empty for a
    // valid path.
    return header.plugin.empty() ? cfgStem(rel) : header.plugin;
}

// Letters and digits only, lower case: "Aurora Tweaks" and "AuroraTweaks" meet.
std::string squashed(std::string_view s) {
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c))) out += lowerAscii(c);
    return out;
}

// The start of a file: the header lines are its first ones, and a listing
// need not read a file of megabytes whole.
std::string fileStart(const std::string& path) {
    // The buffer is cut to the bytes actually read, so a short file yields exactly its contents
    // and an unopenable one "".
    std::string out(16 * 1024, '\0');
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(openFile(path, "rb"), &std::fclose);
    if (!f) return "";
    out.resize(std::fread(out.data(), 1, out.size(), f.get()));
    return out;
}

// With no dot, npos + 1 wraps to 0 and the whole text is returned: "com.team.Lantern" gives
// "Lantern", "Lantern" stays "Lantern".
std::string lastDotPart(std::string_view s) { return std::string(s.substr(s.rfind('.') + 1)); }

// The package whose own files hold the config, else the one whose name is the
// plugin's name, its GUID's last part or the file's name.
std::string ownerOf(std::string_view rel, const CfgFile& header, const Manifest& manifest) {
    // Exact ownership wins first: a package listing this very file, compared case-insensitively.
    for (const auto& [name, pkg] : manifest.Packages)
        for (const auto& file : pkg.Files)
            if (lowerAscii(file) == lowerAscii(rel)) return name;
    const std::string stem = cfgStem(rel);
    // A missing header field squashes to "", which is why an empty package name is never matched
    // against these keys.
    const std::vector<std::string> names{squashed(header.plugin), squashed(header.guid), squashed(lastDotPart(header.guid)),
                                         squashed(stem), squashed(lastDotPart(stem))};
    for (const auto& [name, pkg] : manifest.Packages) {
        const size_t dash = name.find('-');
        // Only the part after the first dash counts: "Team-Aurora_Tweaks" gives "auroratweaks",
        // which meets a plugin named "Aurora Tweaks".
        const std::string own = squashed(dash == std::string::npos ? name : name.substr(dash + 1));
        if (!own.empty() && std::ranges::find(names, own) != names.end()) return name;
    }
    return "";
}

bool inside(const fs::path& root, const fs::path& file) {
    // Compares whole path components, so "config2" does not count as inside "config"; the extra
    // component required after root means root itself is not inside.
    auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return r == root.end() && f != file.end();
}

std::string normalisedBound(const std::optional<std::string>& bound) {
    if (!bound) return "";
    std::string out = *bound;
    // A bound written with a decimal comma is shown with a dot: "0,5" becomes "0.5".
    std::ranges::replace(out, ',', '.');
    return out;
}

ConfigEntry entryRecord(const CfgEntry& e) {
    ConfigEntry r;
    r.Key = e.key;
    r.Value = cfgShownValue(e, e.value);
    for (const auto& line : e.description) r.Description.add(line);
    r.Type = e.type;
    r.HasDefault = e.defaultValue.has_value();
    if (e.defaultValue) r.Default = cfgShownValue(e, *e.defaultValue);
    // Both bounds are needed; a range with only one side shows neither.
    if (e.rangeMin && e.rangeMax) {
        r.Min = normalisedBound(e.rangeMin);
        r.Max = normalisedBound(e.rangeMax);
    }
    for (const auto& v : e.acceptable) r.Values.add(v);
    r.Flags = e.flags;
    return r;
}

// Each key once, where BepInEx takes it from (its last line); sections in
// the order they first appear, a repeated header joining the first.
ConfigDocument documentOf(const std::string& rel, std::string_view text, std::string modified) {
    const CfgFile file = parseCfg(text);
    ConfigDocument doc{.Path = rel, .Title = titleOf(rel, file), .Plugin = file.plugin, .Version = file.version,
                       .Guid = file.guid, .Modified = std::move(modified), .Sections = {}};
    doc.Sections.present = true;
    std::map<std::pair<std::string_view, std::string_view>, size_t> last;
    // Records the index of each (section, key)'s last line; the views point into file, which
    // outlives both maps.
    for (size_t i = 0; i < file.entries.size(); ++i) last[{file.entries[i].section, file.entries[i].key}] = i;
    std::map<std::string_view, size_t> sectionIndex;
    for (size_t i = 0; i < file.entries.size(); ++i) {
        const CfgEntry& e = file.entries[i];
        // try_emplace keeps the first position of a section, so a second "[General]" header adds
        // its entries to the first one.
        auto [at, added] = sectionIndex.try_emplace(e.section, doc.Sections.size());
        if (added) doc.Sections.add(ConfigSection{.Name = e.section, .Entries = {}});
        if (last[{e.section, e.key}] == i) doc.Sections[at->second].Entries.add(entryRecord(e));
    }
    return doc;
}

// One change at a time per process: the modification check and the write
// belong together.
std::mutex writeMu;

}  // namespace

Result<std::string> configFilePath(const std::string& gameFolder, const std::string& rel) {
    // Backslashes and NUL are refused before any filesystem call, so only '/' separates the parts
    // checked below.
    if (rel.find('\0') != std::string::npos || rel.find('\\') != std::string::npos) return badPath();
    if (!startsWithLower(rel, lowerAscii(kConfigDir)) || !endsWithCfg(rel)) return badPath();
    // Running to start == size makes a trailing slash yield an empty last part, refused like
    // "a//b"; a colon refuses a drive such as "C:".
    for (size_t start = 0; start <= rel.size();) {
        const size_t slash = std::min(rel.find('/', start), rel.size());
        const std::string_view part = std::string_view(rel).substr(start, slash - start);
        if (part.empty() || part == "." || part == ".." || part.find(':') != std::string_view::npos) return badPath();
        start = slash + 1;
    }
    std::error_code ec;
    // Both sides are canonical, so "..", links and case are resolved the same way before the
    // containment test.
    const fs::path root = fs::canonical(fsPath(nativeJoin({gameFolder, "BepInEx", "config"})), ec);
    if (ec) return badPath();
    // canonical also fails for a missing file, reported as not found rather than as a bad path.
    const fs::path file = fs::canonical(fsPath(nativeJoin({gameFolder, rel})), ec);
    if (ec) return fail("файл настроек не найден: " + rel);
    // The regular-file test turns away a directory whose name ends in ".cfg".
    if (!inside(root, file) || !fs::is_regular_file(file, ec)) return badPath();
    return utf8Path(file);
}

std::string configModified(const std::string& path) {
    std::error_code ec;
    // Only compared for equality, never read as a time; "" when the time cannot be read.
    const auto time = fs::last_write_time(fsPath(path), ec);
    if (ec) return "";
    return std::to_string(time.time_since_epoch().count());
}

std::vector<ConfigFileInfo> listConfigs(const std::string& gameFolder, const Manifest& manifest) {
    std::vector<ConfigFileInfo> out;
    const fs::path root = fsPath(nativeJoin({gameFolder, "BepInEx", "config"}));
    std::error_code ec;
    // An unreadable or missing config folder ends the walk with an error code instead of an
    // exception, giving an empty or partial list.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = utf8Path(it->path().filename());
        if (!endsWithCfg(name)) continue;
        std::string inner = utf8Path(it->path().lexically_relative(root));
        // Windows separators become '/', the only form configFilePath accepts.
        if constexpr (fs::path::preferred_separator == '\\') std::ranges::replace(inner, '\\', '/');
        const std::string rel = std::string(kConfigDir) + inner;
        // Each file is re-checked, so a link that leads out of the folder is left out of the list.
        const auto path = configFilePath(gameFolder, rel);
        if (!path) continue;
        const CfgFile header = parseCfgHeader(fileStart(*path));
        out.push_back({.Path = rel, .Title = titleOf(rel, header), .Plugin = header.plugin, .Version = header.version,
                       .Guid = header.guid, .Package = ownerOf(rel, header, manifest)});
    }
    std::ranges::sort(out, [](const ConfigFileInfo& a, const ConfigFileInfo& b) {
        // BepInEx.cfg always sorts first; the rest go by case-insensitive title, with the path
        // breaking ties.
        if (isCore(a.Path) != isCore(b.Path)) return isCore(a.Path);
        return std::pair(lowerAscii(a.Title), a.Path) < std::pair(lowerAscii(b.Title), b.Path);
    });
    return out;
}

Result<ConfigDocument> readConfig(const std::string& gameFolder, const std::string& rel) {
    auto path = configFilePath(gameFolder, rel);
    if (!path) return std::unexpected(std::move(path).error());
    // The time first: a change after it shows as a different time later.
    std::string modified = configModified(*path);
    auto text = readFile(*path);
    if (!text) return std::unexpected(std::move(text).error());
    return documentOf(rel, *text, std::move(modified));
}

Result<ConfigDocument> changeConfig(const std::string& gameFolder, const std::string& rel,
                                    const std::vector<ConfigChange>& changes, const std::string& modified) {
    auto path = configFilePath(gameFolder, rel);
    if (!path) return std::unexpected(std::move(path).error());
    std::lock_guard lock(writeMu);
    // The check and the write share the lock, so two concurrent changes cannot both pass against
    // the same time.
    if (configModified(*path) != modified) return fail("файл настроек изменился — откройте его заново");
    auto text = readFile(*path);
    if (!text) return std::unexpected(std::move(text).error());
    const CfgFile file = parseCfg(*text);
    std::map<size_t, CfgEdit> edits;  // by position: a later change of one entry wins
    for (const auto& change : changes) {
        const CfgEntry* entry = findEntry(file, change.Section, change.Key);
        if (!entry) return fail("настройки «" + change.Key + "» нет в файле — откройте его заново");
        auto bytes = cfgValueText(*entry, change.Value);
        if (!bytes) return std::unexpected(std::move(bytes).error());
        // A value equal to the current one by bytes or by shown text writes nothing and also
        // cancels an earlier change of the same entry.
        const bool same = *bytes == entry->value || cfgShownValue(*entry, entry->value) == change.Value;
        if (same) edits.erase(entry->valueBegin);
        else edits[entry->valueBegin] = {entry->valueBegin, entry->valueEnd, std::move(*bytes)};
    }
    // Nothing to write: the file is answered as read, without touching it.
    if (edits.empty()) return documentOf(rel, *text, configModified(*path));
    std::vector<CfgEdit> list;
    // The map yields edits in ascending byte offset, one per entry.
    for (auto& [at, edit] : edits) list.push_back(std::move(edit));
    const std::string changed = applyEdits(*text, std::move(list));
    DRAVNA_TRY(writeFileAtomic(*path, changed));
    // The time is read after the write, so the returned token matches the new file for the next
    // change.
    return documentOf(rel, changed, configModified(*path));
}

}  // namespace dravna
