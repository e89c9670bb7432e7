#include "demo/repository.h"

#include <algorithm>

#include "demo/archive.h"

namespace dravna::demo {

using Out = nlohmann::ordered_json;

static std::string lowered(std::string s) {
    std::ranges::transform(s, s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The record with the keys the real repository answers; the counters are -1
// there nowadays, and so they are here.
static std::string packageRecord(const Package& p, const std::string& base) {
    const std::string full = fullName(p);
    Out latest;
    latest["namespace"] = p.Namespace;
    latest["name"] = p.Name;
    latest["version_number"] = p.Version;
    latest["full_name"] = full + "-" + p.Version;
    latest["description"] = p.Desc;
    latest["icon"] = base + "/art/icon/" + full + ".svg";
    latest["dependencies"] = p.Deps;
    latest["download_url"] = base + "/package/download/" + p.Namespace + "/" + p.Name + "/" + p.Version + "/";
    latest["downloads"] = 0;
    latest["date_created"] = p.Updated;
    latest["website_url"] = "";
    latest["is_active"] = true;
    Out r;
    r["namespace"] = p.Namespace;
    r["name"] = p.Name;
    r["full_name"] = full;
    r["owner"] = p.Namespace;
    r["package_url"] = base + "/package/" + p.Namespace + "/" + p.Name + "/";
    r["date_created"] = p.Created;
    r["date_updated"] = p.Updated;
    r["rating_score"] = -1;
    r["is_pinned"] = false;
    r["is_deprecated"] = false;
    r["total_downloads"] = -1;
    r["latest"] = latest;
    r["community_listings"] = Out::array();
    return r.dump();
}

Result<Repository> makeRepository(World world, const std::string& base) {
    Repository repo;
    repo.Base = base;
    for (const auto& p : world.Packages) {
        auto zip = zipArchive(p.Entries);
        if (!zip) return fail(Error::wrap(fullName(p) + ": ", std::move(zip).error()));
        repo.Archives[fullName(p) + "-" + p.Version + ".zip"] = std::move(*zip);
        repo.Records[lowered(fullName(p))] = packageRecord(p, base);
    }
    repo.Catalogue = std::move(world);
    return repo;
}

}  // namespace dravna::demo
