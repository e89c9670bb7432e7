/*
 * Lists the config files a profile archive carries, writes the chosen ones into the game folder
 * and reads the game's current ones back. applyConfigs looks each chosen path up in
 * profileConfigs. apply then reads the archive entry, makes the parent folders, backs up the file
 * being replaced and writes the new content atomically. Backups carry kBackupMark in their names,
 * and gameConfigs skips those and names holding ".tmp-", so neither is listed as a config.
 */
#include "profiles/profile_configs.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "base/files.h"
#include "platform/paths.h"

namespace dravna {

namespace {

constexpr std::string_view kBackupMark = ".bak-";

// "20261217T011500": the local time, fit for a file name everywhere.
std::string stamp(const Timestamp& now) {
    std::string out;
    // Keeps the first 19 characters, which hold the date and the time to the second, and drops
    // every '-' and ':', leaving 15 characters.
    for (char c : formatRfc3339(now).substr(0, 19))
        if (c != '-' && c != ':') out += c;
    return out;
}

Result<void> backUp(const std::string& file, const Timestamp& now) {
    // A file that does not exist yet has nothing to keep.
    if (!isRegularEntry(file)) return {};
    const std::string backup = file + std::string(kBackupMark) + stamp(now);
    std::error_code ec;
    // A backup made this second already holds the older content: keep it.
    std::filesystem::copy_file(fsPath(file), fsPath(backup), std::filesystem::copy_options::skip_existing, ec);
    if (ec) return std::unexpected(fsError(ec, backup));
    return {};
}

Result<void> apply(R2z& profile, size_t index, const std::string& file, const Timestamp& now) {
    auto content = readZipEntry(profile.archive, index, kMaxConfigBytes);
    if (!content) return std::unexpected(std::move(content).error());
    DRAVNA_TRY(makeDirs(utf8Path(fsPath(file).parent_path())));
    // The backup comes after makeDirs and before the write, so a failed backup stops the write and
    // the old content is never overwritten without a copy.
    DRAVNA_TRY(backUp(file, now));
    return writeFileAtomic(file, *content);
}

}  // namespace

ProfileConfigs profileConfigs(const R2z& profile) {
    ProfileConfigs out;
    std::map<std::string, size_t> seen;  // target -> its place in out.targets
    for (const R2zFile& f : profile.files) {
        if (f.target.empty()) {
            out.refused.push_back(f.entry);
            continue;
        }
        // The first entry for a target fixes its place in targets, and a later one only replaces
        // the index; e.g. entries 3 and 7 for one target keep the first position with index 7.
        auto [at, fresh] = seen.try_emplace(f.target, out.targets.size());
        if (fresh)
            out.targets.emplace_back(f.target, f.index);
        else
            out.targets[at->second].second = f.index;
    }
    return out;
}

ConfigsApplied applyConfigs(R2z& profile, const std::string& gameFolder, const std::vector<std::string>& chosen,
                            const Timestamp& now) {
    const ProfileConfigs configs = profileConfigs(profile);
    ConfigsApplied out;
    out.Applied.present = true;
    out.Refused.present = true;
    for (const std::string& path : chosen) {
        const auto found = std::find_if(configs.targets.begin(), configs.targets.end(),
                                        [&](const auto& t) { return t.first == path; });
        // Only what the profile maps inside BepInEx/config, never a path the caller made up.
        if (found == configs.targets.end() || configTarget(path) != path) {
            out.Refused.push_back(path + ": не из папки настроек BepInEx/config этого профиля");
            continue;
        }
        const std::string file = nativeJoin({gameFolder, path});
        if (auto r = apply(profile, found->second, file, now); !r) {
            out.Refused.push_back(path + ": " + r.error().message());
            continue;
        }
        out.Applied.push_back(path);
    }
    return out;
}

Result<std::vector<std::pair<std::string, std::string>>> gameConfigs(const std::string& gameFolder) {
    std::vector<std::pair<std::string, std::string>> out;
    const std::string folder = nativeJoin({gameFolder, "BepInEx", "config"});
    // A game folder without BepInEx/config simply has no configs, not an error.
    if (!isDirectory(folder)) return out;
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(fsPath(folder), ec), end;
    if (ec) return std::unexpected(fsError(ec, folder));
    for (; it != end; it.increment(ec)) {
        if (ec) return std::unexpected(fsError(ec, folder));
        if (!it->is_regular_file(ec)) continue;
        std::string rel = utf8Path(std::filesystem::relative(it->path(), fsPath(folder), ec));
        // Separators become '/', so the listed paths look the same on every system.
        std::replace(rel.begin(), rel.end(), '\\', '/');
        const std::string name = utf8Path(it->path().filename());
        if (ec || name.find(kBackupMark) != std::string::npos || name.find(".tmp-") != std::string::npos) continue;
        auto content = readFile(utf8Path(it->path()));
        if (!content) return std::unexpected(std::move(content).error());
        out.emplace_back("BepInEx/config/" + rel, std::move(*content));
    }
    // Sorted by path, so the list comes out in the same order whatever order the directory walk
    // gives.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace dravna
