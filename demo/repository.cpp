/*
 * Turns a loaded demo world into what the server answers: one JSON record and one zip archive per
 * package, keyed for lookup, plus the catalogue itself. makeRepository builds them all at start.
 * publishNewer later replaces one package with a release one version higher: it adds an archive,
 * rewrites the package's record and updates the catalogue's mods documents to name the new
 * release.
 */
#include "demo/repository.h"

#include <algorithm>
#include <charconv>
#include <ctime>

#include "base/records.h"

#include "demo/archive.h"

namespace dravna::demo {

using Out = nlohmann::ordered_json;

// Records keys are lower-cased so package lookups ignore letter case.
static std::string lowered(std::string s) {
    std::ranges::transform(s, s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The record with the keys the real repository answers; the counters are -1
// there nowadays, and so they are here.
static std::string packageRecord(const Package& p, const std::string& base) {
    // Package and download addresses are built on base, the address the repository was made with.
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

// "1.2.3" -> "1.2.4"; empty when the last part is not a number.
static std::string nextVersion(const std::string& version) {
    // With no dot, the whole string is the last part, so "7" becomes "8". Both "1.2.x" and "1.2."
    // give empty.
    const size_t dot = version.rfind('.');
    const std::string_view last = std::string_view(version).substr(dot == std::string::npos ? 0 : dot + 1);
    unsigned long n = 0;
    const auto [end, ec] = std::from_chars(last.data(), last.data() + last.size(), n);
    if (ec != std::errc() || end != last.data() + last.size()) return "";
    return version.substr(0, version.size() - last.size()) + std::to_string(n + 1);
}

// Current UTC time as text of the form YYYY-MM-DDTHH:MM:SSZ.
static std::string nowText() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

// The service's mods documents follow the repository: entries of the
// package show its new version and date.
static Result<std::map<std::string, std::string>> withRelease(std::map<std::string, std::string> docs, const Package& p) {
    // Each document is decoded, and entries whose Pkg equals the package's full name exactly get
    // the new version and date. Only documents that changed are encoded again; a document that
    // fails to decode fails the whole call.
    for (auto& [id, doc] : docs) {
        List<Mod> mods;
        DRAVNA_TRY(decodeJson(doc, mods));
        bool changed = false;
        for (Mod& m : mods) {
            if (m.Pkg != fullName(p)) continue;
            m.Version = p.Version;
            m.Updated = p.Updated;
            changed = true;
        }
        if (changed) doc = encodeJson(mods);
    }
    return docs;
}

Result<std::string> publishNewer(Repository& repo, const std::string& full) {
    auto& packages = repo.Catalogue.Packages;
    // The name is matched ignoring ASCII letter case.
    const auto it = std::ranges::find_if(packages, [&](const Package& p) { return lowered(fullName(p)) == lowered(full); });
    if (it == packages.end()) return fail("нет пакета " + full);
    // Work happens on a copy, and every step that can fail runs before the repository is touched,
    // so a failure leaves it as it was.
    Package p = *it;
    p.Version = nextVersion(p.Version);
    if (p.Version.empty()) return fail("версию " + it->Version + " не продолжить");
    p.Updated = nowText();
    for (ArchiveEntry& e : p.Entries)
        if (e.Path == "manifest.json") e.Data = manifestText(p);
    auto zip = zipArchive(p.Entries);
    if (!zip) return fail(Error::wrap(fullName(p) + ": ", std::move(zip).error()));
    auto docs = withRelease(repo.Catalogue.ModsDocs, p);
    if (!docs) return std::unexpected(std::move(docs).error());
    repo.Catalogue.ModsDocs = std::move(*docs);
    // Archives are only ever added, so an answer streaming an older one
    // keeps its bytes in place.
    repo.Archives[fullName(p) + "-" + p.Version + ".zip"] = std::move(*zip);
    std::string record = packageRecord(p, repo.Base);
    // Overwrites the package's record under the same lower-cased key, so lookups find the new
    // release.
    repo.Records[lowered(fullName(p))] = record;
    *it = std::move(p);
    return record;
}

Result<Repository> makeRepository(World world, const std::string& base) {
    Repository repo;
    repo.Base = base;
    for (const auto& p : world.Packages) {
        // A package whose archive fails to build stops the whole repository, with its name in the
        // error.
        auto zip = zipArchive(p.Entries);
        if (!zip) return fail(Error::wrap(fullName(p) + ": ", std::move(zip).error()));
        repo.Archives[fullName(p) + "-" + p.Version + ".zip"] = std::move(*zip);
        repo.Records[lowered(fullName(p))] = packageRecord(p, base);
    }
    // The world is moved in only after the loop, which still reads its packages.
    repo.Catalogue = std::move(world);
    return repo;
}

}  // namespace dravna::demo
