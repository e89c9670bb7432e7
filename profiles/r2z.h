#pragma once

// The .r2z profile archive: export.r2x at the root, config files beside it
// ("config/..." as one manager writes them, "BepInEx/config/..." as the other).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "install/zip_archive.h"
#include "profiles/profile_yaml.h"

namespace dravna {

// Archives beyond these are refused or their files skipped before inflating more.
inline constexpr size_t kMaxManifestBytes = size_t(1) << 20;
inline constexpr size_t kMaxConfigBytes = size_t(8) << 20;
inline constexpr size_t kMaxEntries = 20000;

// Where an archive entry goes under the game folder: "BepInEx/config/<rest>"
// after "\" became "/", "config/" was mapped and "." and ".." were resolved;
// nothing for a path that then lies outside BepInEx/config.
std::optional<std::string> configTarget(std::string_view entryName);

struct R2zFile {
    std::string entry;   // the name in the archive
    std::string target;  // configTarget of it, "" when refused
    size_t index = 0;    // in the archive
};

struct R2z {
    ZipArchive archive;
    ProfileManifest manifest;
    std::vector<R2zFile> files;  // every file but export.r2x and mods.yml
};

// Opens the archive's bytes and reads its export.r2x.
Result<R2z> readR2z(std::string bytes);

// A .r2z of the manifest and the files (archive name, content), in memory.
Result<std::string> writeR2z(const ProfileManifest& manifest,
                             const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace dravna
