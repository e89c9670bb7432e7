/*
 * Asks the repository about every installed package in one call, and keeps those whose latest
 * release's version differs from the installed one.
 */
#include "install/updates.h"

#include "base/manifest.h"
#include "install/repository.h"

namespace dravna {

Result<std::vector<PackageUpdate>> findUpdates(const HttpClient& client, const std::string& origin,
                                               const Manifest& manifest) {
    std::vector<std::string> names;
    for (const auto& [name, pkg] : manifest.Packages) names.push_back(name);
    DRAVNA_TRY_ASSIGN(auto records, fetchPackages(client, origin, names));
    std::vector<PackageUpdate> updates;
    size_t i = 0;
    for (const auto& [name, pkg] : manifest.Packages) {
        // records is read in the same manifest order that built names, so the i-th record is taken
        // as the answer for the i-th package.
        const auto& record = records[i++];
        // Versions are only compared for equality, so an older repository version also counts as
        // an update.
        if (!record || record->Latest.Version.empty() || record->Latest.Version == pkg.Version) continue;
        updates.push_back({.Name = name, .Installed = pkg.Version, .Latest = record->Latest.Version, .Explicit = pkg.Explicit});
    }
    return updates;
}

}  // namespace dravna
