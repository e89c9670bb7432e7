#pragma once

// What a report for a chat must not carry: the player's home folder and
// user name, which log lines hold in every path under the home folder.

#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace dravna {

struct PrivateNames {
    std::string home;                // the home folder; "" when unknown
    std::vector<std::string> users;  // the user's names: the home folder's own name, USER, USERNAME, LOGNAME
};
PrivateNames privateNames(const Environment& env);

// The text with every path into the home folder starting "~" (with "/" or
// "\", any letter case, under Wine "Z:" before it too) and the user name
// replaced by "<имя>" wherever it stands as a word of its own.
std::string withoutPrivate(std::string_view text, const PrivateNames& names);

}  // namespace dravna
