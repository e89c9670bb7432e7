// The Updates operation of the interface API: it only reads the manifest and
// asks the repository, so it needs neither the busy flag nor a folder claim.

#include "install/updates.h"

#include "core/app.h"
#include "install/manifest.h"
#include "install/repository.h"

namespace dravna {

Result<std::vector<PackageUpdate>> findUpdates(const HttpClient& client, const std::string& origin,
                                               const Manifest& manifest) {
    std::vector<std::string> names;
    for (const auto& [name, pkg] : manifest.Packages) names.push_back(name);
    auto records = fetchPackages(client, origin, names);
    if (!records) return std::unexpected(std::move(records).error());
    std::vector<PackageUpdate> updates;
    size_t i = 0;
    for (const auto& [name, pkg] : manifest.Packages) {
        const auto& record = (*records)[i++];
        if (!record || record->Latest.Version.empty() || record->Latest.Version == pkg.Version) continue;
        updates.push_back({.Name = name, .Installed = pkg.Version, .Latest = record->Latest.Version, .Explicit = pkg.Explicit});
    }
    return updates;
}

Result<std::vector<PackageUpdate>> App::Updates(const std::string& gameId) {
    auto g = game(gameId);
    if (!g) return std::unexpected(std::move(g).error());
    // Where no folder is known, nothing was installed through us.
    const std::string folder = gameDir(*g).first;
    if (folder.empty()) return std::vector<PackageUpdate>{};
    return findUpdates(options.records, repoOrigin(), loadManifest(folder));
}

}  // namespace dravna
