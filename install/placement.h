#pragma once

// Where an archive entry lands in the game folder, by the game's install
// rules. Pure functions: targets are "/" paths relative to the game folder.

#include <string>
#include <string_view>

#include "core/error.h"
#include "core/records.h"

namespace dravna {

struct Placement {
    std::string target;
    std::string packageDir;     // the package's own folder, or ""
    bool keepExisting = false;  // a file already at the target is left alone
};

// name is an entry name with "/" separators.
Placement placeFile(const Game& game, const std::string& fullName, std::string_view name);

// The native path of rel under gameFolder, or "недопустимый путь в архиве: %s"
// for anything that would land outside it on Windows or POSIX: a ".." that
// climbs out, a rooted or UNC path, a drive letter, a NUL byte, or the game
// folder itself.
Result<std::string> safeJoin(const std::string& gameFolder, std::string_view rel);

}  // namespace dravna
