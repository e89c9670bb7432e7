// The SetPackageEnabled and Unused operations of the interface API.

#include "application/app.h"
#include "base/manifest.h"
#include "base/text.h"
#include "discovery/running.h"
#include "install/switch.h"
#include "install/unused.h"

namespace dravna {

Result<void> App::SetPackageEnabled(const std::string& gameId, const std::string& pkg, bool enabled) {
    auto g = game(gameId);
    if (!g) return std::unexpected(std::move(g).error());
    const std::string folder = gameDir(*g).first;
    if (folder.empty()) return fail("папка игры не найдена");
    auto claim = folderClaims.forUninstall(folder);
    if (!claim) return std::unexpected(std::move(claim).error());
    if (running(platform, g->Exe)) return fail("закройте " + g->Name + " перед удалением модов");
    Manifest manifest = loadReconciledManifest(folder);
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

Result<std::vector<std::string>> App::Unused(const std::string& gameId) {
    auto g = game(gameId);
    if (!g) return std::unexpected(std::move(g).error());
    const std::string folder = gameDir(*g).first;
    if (folder.empty()) return std::vector<std::string>{};
    return unusedPackages(loadReconciledManifest(folder), g->Modloaders);
}

}  // namespace dravna
