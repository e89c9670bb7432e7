// Switching one installed package off and on, and the SetPackageEnabled
// operation of the interface API.

#include "install/switch.h"

#include <filesystem>

#include "core/app.h"
#include "core/files.h"
#include "core/text.h"
#include "discovery/case_fold.h"
#include "discovery/running.h"
#include "install/manifest.h"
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

void reconcileSwitches(const std::string& gameFolder, const Manifest& manifest) {
    for (const auto& [name, pkg] : manifest.Packages) (void)applySwitch(gameFolder, pkg);
}

Result<void> App::SetPackageEnabled(const std::string& gameId, const std::string& pkg, bool enabled) {
    auto g = game(gameId);
    if (!g) return std::unexpected(std::move(g).error());
    const std::string folder = gameDir(*g).first;
    if (folder.empty()) return fail("папка игры не найдена");
    auto claim = folderClaims.forUninstall(folder);
    if (!claim) return std::unexpected(std::move(claim).error());
    if (running(platform, g->Exe)) return fail("закройте " + g->Name + " перед удалением модов");
    Manifest manifest = loadManifest(folder);
    const auto entry = manifest.Packages.find(pkg);
    if (entry == manifest.Packages.end()) return fail("мод не установлен через Дравну");
    for (const auto& loader : g->Modloaders)
        if (equalFold(loader.ID, pkg))
            return fail("Загрузчик модов включается и выключается переключателем «Моды включены»");
    InstalledPkg& record = entry->second;
    if (record.Enabled == enabled) return applySwitch(folder, record);
    // The manifest first: a kill among the renames is finished by the next load.
    record.Enabled = enabled;
    DRAVNA_TRY(saveManifest(folder, manifest));
    auto switched = applySwitch(folder, record);
    if (switched) return {};
    // Back as it was, so the manifest does not claim a switch that did not happen.
    record.Enabled = !enabled;
    if (saveManifest(folder, manifest)) (void)applySwitch(folder, record);
    return switched;
}

}  // namespace dravna
