#pragma once

// The config files a profile carries, against the game folder's BepInEx/config.

#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/records.h"
#include "base/timestamp.h"
#include "profiles/r2z.h"

namespace dravna {

// Each config target of the archive once (a later entry for the same target
// wins) with the archive's entry index, and the names of the refused entries.
struct ProfileConfigs {
    std::vector<std::pair<std::string, size_t>> targets;
    std::vector<std::string> refused;
};
ProfileConfigs profileConfigs(const R2z& profile);

// Writes the chosen targets into the game folder. A file that is replaced is
// first copied to "<file>.bak-<stamp>"; a path that is not one of the
// profile's configs, or does not read, is refused with its reason.
ConfigsApplied applyConfigs(R2z& profile, const std::string& gameFolder, const std::vector<std::string>& chosen,
                            const Timestamp& now);

// The files of BepInEx/config under the game folder as ("BepInEx/config/<rel>",
// content), without the backups applyConfigs made.
Result<std::vector<std::pair<std::string, std::string>>> gameConfigs(const std::string& gameFolder);

}  // namespace dravna
