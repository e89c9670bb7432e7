#pragma once

// Where an archive entry lands in the game folder, by the game's install
// rules. Pure functions: targets are "/" paths relative to the game folder.

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/records.h"

namespace dravna {

struct Placement {
    std::string target;
    std::string packageDir;     // the package's own folder, or ""
    bool keepExisting = false;  // a file already at the target is left alone
    std::string folder;         // the target belongs inside it; "" for the whole game folder
};

// name is an entry name with "/" separators.
Placement placeFile(const Game& game, const std::string& fullName, std::string_view name);

// False when the target climbed out of its folder (an entry name with ".."
// parts), which would put it among other packages' files or over a folder.
bool staysInFolder(const Placement& place);

// The native path of rel under gameFolder, or "недопустимый путь в архиве: %s"
// for anything that would land outside it on Windows or POSIX: a ".." that
// climbs out, a rooted or UNC path, a drive letter, a NUL byte, or the game
// folder itself.
Result<std::string> safeJoin(const std::string& gameFolder, std::string_view rel);

}  // namespace dravna
