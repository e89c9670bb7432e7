// Switching one installed package off and on by renaming its files.

#include "install/switch.h"

#include <filesystem>

#include "base/files.h"
#include "base/text.h"
#include "base/manifest.h"
#include "install/placement.h"
#include "install/remove.h"

namespace dravna {

bool switchable(std::string_view file) {
    return !keptOnRemoval(file) && !lowerAscii(file).ends_with(kOffSuffix);
}

// Moves one file towards the wanted state.
static Result<void> switchFile(const std::string& gameFolder, const std::string& file, bool enabled) {
    auto path = safeJoin(gameFolder, file);
    if (!path) return {};
    // An entry may list the manifest itself; hidden, it would take every record with it.
    std::error_code ec;
    if (std::filesystem::equivalent(fsPath(*path), fsPath(manifestPath(gameFolder)), ec)) return {};
    const std::string off = *path + std::string(kOffSuffix);
    const std::string& from = enabled ? off : *path;
    const std::string& to = enabled ? *path : off;
    if (!isRegularEntry(from)) return {};
    // On: a file the player put back wins over the renamed one.
    if (enabled && isRegularEntry(to)) return {};
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec) return fail(Error::wrap("не удалось переименовать " + file + ": ", fsError(ec, ""), " (закройте игру)"));
    return {};
}

Result<void> applySwitch(const std::string& gameFolder, const InstalledPkg& pkg) {
    for (const auto& file : pkg.Files)
        if (switchable(file)) DRAVNA_TRY(switchFile(gameFolder, file, pkg.Enabled));
    return {};
}

std::string offNameTaken(const std::string& gameFolder, const InstalledPkg& pkg) {
    for (const auto& file : pkg.Files) {
        if (!switchable(file)) continue;
        const auto path = safeJoin(gameFolder, file);
        if (path && isRegularEntry(*path) && isRegularEntry(*path + std::string(kOffSuffix)))
            return file + std::string(kOffSuffix);
    }
    return "";
}

void reconcileSwitches(const std::string& gameFolder, const Manifest& manifest) {
    for (const auto& [name, pkg] : manifest.Packages)
        ignoreFailure(applySwitch(gameFolder, pkg), "a file that cannot be renamed now is renamed by the next load");
}

Manifest loadReconciledManifest(const std::string& gameFolder) {
    Manifest manifest = loadManifest(gameFolder);
    reconcileSwitches(gameFolder, manifest);
    return manifest;
}

}  // namespace dravna
