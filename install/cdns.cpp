#include "install/cdns.h"

#include <re2/re2.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace dravna {

namespace {

// DNS labels joined by dots, then an optional port: nothing that could name
// a path, a user or another scheme.
const RE2 kHost(R"((?i)[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?(\.[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)*(:[0-9]{1,5})?)");

// What the health checks of one pick share with their threads.
struct Checks {
    std::mutex mu;
    std::condition_variable changed;
    std::vector<int> healthy;  // per host: -1 not yet known, 0 no, 1 yes
    std::atomic<bool> stop{false};
};

}  // namespace

std::vector<std::string> cdnHosts(const List<std::string>& configured) {
    std::vector<std::string> hosts;
    for (const std::string& host : configured)
        if (host.size() <= 253 && RE2::FullMatch(host, kHost)) hosts.push_back(host);
    return hosts;
}

std::vector<std::string> builtInCdns() { return {std::string(kMainCdn), std::string(kMirrorCdn)}; }

std::string viaCdn(const std::string& downloadUrl, const std::string& host) {
    if (host == kMainCdn) return downloadUrl;
    const std::string::size_type hash = downloadUrl.find('#');
    const std::string base = downloadUrl.substr(0, hash);
    const char joint = base.find('?') == std::string::npos ? '?' : '&';
    return base + joint + "cdn=" + host;
}

std::vector<std::string> tryFirst(std::vector<std::string> hosts, const std::string& first) {
    const auto it = std::ranges::find(hosts, first);
    if (it != hosts.end()) std::rotate(hosts.begin(), it, it + 1);
    return hosts;
}

std::string firstHealthy(const HttpClient& client, const std::string& scheme, const std::vector<std::string>& hosts) {
    Checks checks;
    checks.healthy.assign(hosts.size(), -1);
    HttpClient asking = client;
    asking.abort = &checks.stop;
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < hosts.size(); ++i) {
        auto check = [&checks, &asking, i, url = scheme + "://" + hosts[i] + "/healthz"] {
            const bool ok = bool(httpGetWith(asking, url, [](std::string_view) -> Result<void> { return {}; }));
            std::lock_guard lock(checks.mu);
            checks.healthy[i] = ok ? 1 : 0;
            checks.changed.notify_all();
        };
        try {
            threads.emplace_back(check);
        } catch (const std::system_error&) {
            check();
        }
    }
    std::string answer;
    {
        std::unique_lock lock(checks.mu);
        for (size_t i = 0; i < hosts.size() && answer.empty(); ++i) {
            checks.changed.wait(lock, [&] { return checks.healthy[i] >= 0; });
            if (checks.healthy[i] == 1) answer = hosts[i];
        }
    }
    checks.stop = true;  // the slower answers are no longer needed; the threads end soon
    return answer;
}

}  // namespace dravna
