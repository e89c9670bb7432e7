// An archive download of Install: the run's CDN pick, the failover between
// CDNs, and the CDN remembered for the next run.

#include <algorithm>

#include "application/app.h"
#include "application/settings.h"
#include "install/cdns.h"
#include "install/download.h"

namespace dravna {

namespace {

// Limit for each health probe, so a dead CDN cannot stall the pick for long.
constexpr auto kHealthLimit = std::chrono::seconds(5);

std::string schemeOf(const std::string& origin) {
    const auto end = origin.find("://");
    return end == std::string::npos ? "https" : origin.substr(0, end);
}

}  // namespace

std::vector<std::string> App::archiveCdns() {
    std::lock_guard lock(cdnMu);
    // Only the first call picks. cdnsPicked is set before the config fetch, so a failed fetch is
    // not retried in this run.
    if (cdnsPicked) return tryFirst(cdns, cdnFirst);
    cdnsPicked = true;
    ServiceConfig config;
    ignoreFailure(fetchJSON(apiBase() + "/config.json", "config.json", config), "without it the built-in list stands");
    // The built-in CDNs are the public repository's; another repository
    // (DRAVNA_REPO) has CDNs only when the service names them.
    const std::string origin = repoOrigin();
    cdns = cdnHosts(config.Cdns);
    // Built-in hosts apply only to the public repository origin.
    if (cdns.empty() && origin == kRepoOrigin) cdns = builtInCdns();
    // No hosts means downloads use the package URL itself.
    if (cdns.empty()) return {};
    const std::string last = withState([](State& s) { return s.LastCdn; });
    HttpClient health = options.records;
    health.timeout = kHealthLimit;
    // Probing starts from the host remembered from the last run. If none answers, that remembered
    // host still goes first.
    cdnFirst = firstHealthy(health, schemeOf(origin), tryFirst(cdns, last));
    if (cdnFirst.empty()) cdnFirst = last;
    return tryFirst(cdns, cdnFirst);
}

Result<std::string> App::downloadArchive(const std::string& tempFolder, const tsPackage& package,
                                         const std::function<void(double share, bool mirror)>& onProgress) {
    const std::vector<std::string> hosts = archiveCdns();
    const std::string& url = package.Latest.DownloadURL;
    DownloadSources sources;
    for (const std::string& host : hosts) sources.urls.push_back(viaCdn(url, host));
    if (hosts.empty()) sources.urls.push_back(url);
    // The first host in configured order is the main one, and any other host counts as a mirror.
    const std::string main = hosts.empty() ? "" : cdns.front();
    size_t at = 0;
    const auto mirror = [&] { return !hosts.empty() && hosts[at] != main; };
    double shown = -1;  // the share never goes back, even when a body starts again
    auto report = [&](int64_t received, int64_t declared) {
        // 512 bytes of a declared 1024 gives 0.5. A declared size of zero or less gives -1, which
        // leaves the shown share unchanged.
        const double share = declared > 0 ? std::min(1.0, double(received) / double(declared)) : -1;
        if (share >= 0) shown = std::max(shown, share);
        onProgress(shown, mirror());
    };
    // Updating at keeps mirror() true to the host now being used.
    sources.onSwitch = [&](size_t next) {
        at = next;
        onProgress(shown, mirror());
    };
    // When the first host tried is already a mirror, the message shows before any byte arrives.
    if (mirror()) onProgress(-1, true);
    auto path = downloadFrom(options.packages, tempFolder, sources, report);
    if (!path) {
        // The VPN advice is given only when several hosts were tried and none could be reached.
        if (path.error().unreachable && hosts.size() > 1)
            return fail("Не удалось скачать " + package.Name +
                        ": серверы Thunderstore не отвечают. Если у вас ограничен доступ к ним, включите VPN или "
                        "прокси и попробуйте снова.");
        return fail(Error::wrap("не удалось скачать " + package.Name + ": ", std::move(path).error().error));
    }
    if (!hosts.empty()) {
        {
            std::lock_guard lock(cdnMu);
            // The host that succeeded goes first for the rest of this run.
            cdnFirst = hosts[at];
        }
        // It is also saved for the next run, but only when it differs from the stored one.
        const bool changed = withState([&](State& s) {
            if (s.LastCdn == hosts[at]) return false;
            s.LastCdn = hosts[at];
            return true;
        });
        if (changed) saveState();
    }
    return std::move(*path);
}

}  // namespace dravna
