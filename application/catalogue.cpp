/*
 * Resolves the service and repository origins (an environment override with trailing slashes
 * stripped), fetches service documents with a fallback to on-disk cache files, and implements
 * Games and Mods on top. fetchDocument decodes the network body first; on a network or decode
 * failure it decodes the cached copy instead. Games also stores its list in games under mu, which
 * the game lookup later reads.
 */
#include <algorithm>

#include "application/app.h"
#include "application/settings.h"
#include "base/files.h"
#include "platform/environment.h"
#include "platform/paths.h"

namespace dravna {

static std::string withoutTrailingSlashes(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

std::string App::apiBase() const {
    const std::string env = platform.environment->get("DRAVNA_API");
    if (!env.empty()) return withoutTrailingSlashes(env);
    return std::string(kServiceBase);
}

std::string App::repoOrigin() const {
    const std::string env = platform.environment->get("DRAVNA_REPO");
    if (!env.empty()) return withoutTrailingSlashes(env);
    return std::string(kRepoOrigin);
}

// An empty cacheName fetches without the cache.
Result<std::string> App::fetchDocument(const std::string& url, const std::string& cacheName,
                                       const std::function<Result<void>(std::string_view)>& decode) {
    const std::string cacheFile = cacheName.empty() ? "" : nativeJoin({dataDir(), "cache", cacheName});
    auto body = httpGetBody(options.catalogue, url);
    // failure keeps the network or decode error for the message given when the cache fails too.
    Error failure = Error::msg("");
    if (body) {
        auto decoded = decode(*body);
        if (decoded) {
            // The cache is written only after decode accepts the body, so a rejected answer never
            // replaces a good cache; a write failure is ignored.
            if (!cacheFile.empty()) ignoreFailure(writeFileAtomic(cacheFile, *body), "the cache only helps when offline");
            return std::move(*body);
        }
        failure = std::move(decoded).error();
    } else {
        failure = std::move(body).error();
    }
    // Without a cache name there is nothing to read, so the call falls straight through to the
    // no-connection failure.
    auto cached = cacheFile.empty() ? Result<std::string>(fail("")) : readFile(cacheFile);
    if (!cached) return fail("нет связи с " + std::string(kServiceName) + ": " + failure.message());
    // A cached copy that no longer decodes answers its own decode error, not the no-connection
    // message.
    DRAVNA_TRY(decode(*cached));
    return std::move(*cached);
}

Result<List<Game>> App::Games() {
    List<Game> list;
    DRAVNA_TRY(fetchJSON(apiBase() + "/games.json", "games.json", list));
    // Supported games come first, and each group keeps its catalogue order.
    std::stable_partition(list.begin(), list.end(), [](const Game& g) { return g.Supported; });
    {
        std::lock_guard lock(mu);
        games.assign(list.begin(), list.end());
    }
    return list;
}

Result<List<Mod>> App::Mods(const std::string& gameId) {
    // The cache file must lie directly in the cache folder.
    const bool cacheable = gameId.find_first_of("/\\") == std::string::npos;
    List<Mod> list;
    DRAVNA_TRY(fetchJSON(apiBase() + "/mods/" + gameId + ".json", cacheable ? "mods-" + gameId + ".json" : "", list));
    return list;
}

}  // namespace dravna
