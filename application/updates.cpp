// The Updates operation of the interface API: it only reads the manifest and
// asks the repository, so it needs neither the busy flag nor a folder claim.

#include "application/app.h"
#include "base/manifest.h"
#include "install/updates.h"

namespace dravna {

Result<std::vector<PackageUpdate>> App::Updates(const std::string& gameId) {
    auto g = game(gameId);
    if (!g) return std::unexpected(std::move(g).error());
    // Where no folder is known, nothing was installed through us.
    const std::string folder = gameDir(*g).first;
    if (folder.empty()) return std::vector<PackageUpdate>{};
    return findUpdates(options.records, repoOrigin(), loadManifest(folder));
}

}  // namespace dravna
