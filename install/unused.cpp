// Which libraries nothing needs any more, and the Unused operation of the
// interface API. Unused only reads; the page offers the removal.

#include "install/unused.h"

#include <set>

#include "core/app.h"
#include "core/text.h"
#include "discovery/case_fold.h"
#include "install/manifest.h"

namespace dravna {

std::vector<std::string> unusedPackages(const Manifest& manifest, const List<Modloader>& loaders) {
    // A recorded dependency may differ from the manifest's key in letter case.
    std::map<std::string, std::string> byLower;
    for (const auto& [name, pkg] : manifest.Packages) byLower[lowerAscii(name)] = name;
    std::set<std::string> needed;
    std::vector<std::string> walk;
    for (const auto& [name, pkg] : manifest.Packages)
        if (pkg.Explicit && needed.insert(name).second) walk.push_back(name);
    while (!walk.empty()) {
        const InstalledPkg& pkg = manifest.Packages.at(walk.back());
        walk.pop_back();
        if (pkg.Deps.isNull()) return {};
        for (const auto& dep : pkg.Deps) {
            const auto found = byLower.find(lowerAscii(dep));
            if (found != byLower.end() && needed.insert(found->second).second) walk.push_back(found->second);
        }
    }
    std::vector<std::string> unused;
    for (const auto& [name, pkg] : manifest.Packages) {
        if (needed.contains(name)) continue;
        bool loader = false;
        for (const auto& l : loaders) loader = loader || equalFold(l.ID, name);
        if (!loader) unused.push_back(name);
    }
    return unused;
}

Result<std::vector<std::string>> App::Unused(const std::string& gameId) {
    auto g = game(gameId);
    if (!g) return std::unexpected(std::move(g).error());
    const std::string folder = gameDir(*g).first;
    if (folder.empty()) return std::vector<std::string>{};
    return unusedPackages(loadManifest(folder), g->Modloaders);
}

}  // namespace dravna
