// The Updates operation of the interface API: it only reads the manifest and
// asks the repository, so it needs neither the busy flag nor a folder claim.

#include "application/app.h"
#include "base/manifest.h"
#include "install/updates.h"

namespace dravna {

Result<std::vector<PackageUpdate>> App::Updates(const std::string& gameId) {
    DRAVNA_TRY_ASSIGN(const GameDir found, foundGameDir(gameId));
    // Where no folder is known, nothing was installed through us.
    if (found.folder.empty()) return std::vector<PackageUpdate>{};
    return findUpdates(options.records, repoOrigin(), loadManifest(found.folder));
}

}  // namespace dravna
