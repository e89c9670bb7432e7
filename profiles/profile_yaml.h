#pragma once

// export.r2x: the YAML list of a profile that the common managers write and
// read (profileName, mods with name, version and enabled, community).

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/records.h"

namespace dravna {

struct ProfileManifest {
    std::string name;
    std::string community;  // "" when the profile names no game
    std::vector<ProfileMod> mods;
};

// Any YAML the reader can make sense of as a profile: versions as numbers or
// texts, anchors, switches as YAML booleans (absent: on). Anything else fails
// with "это не профиль мод-менеджера: ...".
Result<ProfileManifest> readProfileYaml(std::string_view text);
// The form both common managers read: every mod with its three version
// numbers and its switch written out.
std::string writeProfileYaml(const ProfileManifest& profile);

}  // namespace dravna
