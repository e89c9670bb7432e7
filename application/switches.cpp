// The SetPackageEnabled and Unused operations of the interface API.

#include "application/app.h"
#include "base/manifest.h"
#include "base/text.h"
#include "discovery/running.h"
#include "install/switch.h"
#include "install/unused.h"

namespace dravna {

Result<void> App::SetPackageEnabled(const std::string& gameId, const std::string& pkg, bool enabled) {
    DRAVNA_TRY_ASSIGN(const HeldFolder held, holdFolderForChange(gameId));
    const std::string& folder = held.found.folder;
    Manifest manifest = loadReconciledManifest(folder);
    DRAVNA_TRY_ASSIGN(InstalledPkg* const entry,
                      installedEntry(manifest, held.found.game, pkg,
                                     "Загрузчик модов включается и выключается переключателем «Моды включены»"));
    InstalledPkg& record = *entry;
    if (record.Enabled == enabled) return applySwitch(folder, record);
    if (!enabled)
        if (const std::string taken = offNameTaken(folder, record); !taken.empty())
            return fail("не удалось выключить мод: уже есть файл " + taken + " — уберите его");
    // The manifest first: a kill among the renames is finished by the next load.
    record.Enabled = enabled;
    DRAVNA_TRY(saveManifest(folder, manifest));
    auto switched = applySwitch(folder, record);
    if (switched) return {};
    // Back as it was, so the manifest does not claim a switch that did not happen.
    record.Enabled = !enabled;
    if (saveManifest(folder, manifest))
        ignoreFailure(applySwitch(folder, record),
                      "the switch's own failure is the answer; a kill's leftovers go with the next load");
    return switched;
}

Result<std::vector<std::string>> App::Unused(const std::string& gameId) {
    DRAVNA_TRY_ASSIGN(const GameDir found, foundGameDir(gameId));
    if (found.folder.empty()) return std::vector<std::string>{};
    return unusedPackages(loadReconciledManifest(found.folder), found.game.Modloaders);
}

}  // namespace dravna
