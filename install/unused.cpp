// Which libraries nothing needs any more. Unused only reads; the page offers
// the removal.

#include "install/unused.h"

#include <set>

#include "base/text.h"
#include "base/manifest.h"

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

}  // namespace dravna
