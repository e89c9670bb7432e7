/*
 * Deletes an installed package's recorded folders and files from the game folder, skipping
 * configuration and any entry that safeJoin refuses.
 */
#include "install/remove.h"

#include <filesystem>

#include "base/files.h"
#include "base/text.h"
#include "install/placement.h"
#include "install/switch.h"

namespace dravna {

bool keptOnRemoval(std::string_view file) { return startsWithLower(file, "bepinex/config/"); }

Result<void> removePackage(const std::string& gameFolder, const InstalledPkg& pkg) {
    for (const auto& dir : pkg.Dirs) {
        auto path = safeJoin(gameFolder, dir);
        if (!path) continue;
        std::error_code ec;
        std::filesystem::remove_all(fsPath(*path), ec);
        // Only a folder that cannot be removed stops the removal; a file that fails is passed
        // over.
        if (ec) return fail(Error::wrap("не удалось удалить " + dir + ": ", fsError(ec, ""), " (закройте игру)"));
    }
    for (const auto& file : pkg.Files) {
        if (keptOnRemoval(file)) continue;
        auto path = safeJoin(gameFolder, file);
        if (!path) continue;
        std::error_code ignored;
        std::filesystem::remove(fsPath(*path), ignored);
        // A switched-off package's files carry the off suffix, so that name is removed as well.
        if (!pkg.Enabled && switchable(file)) std::filesystem::remove(fsPath(*path + std::string(kOffSuffix)), ignored);
    }
    return {};
}

}  // namespace dravna
