#pragma once

// The repository's archive CDNs: which ones there are, how an archive's
// address names one, and which of them answers.

#include <string>
#include <string_view>
#include <vector>

#include "base/http.h"
#include "base/json.h"

namespace dravna {

// The repository's archive CDNs: where its download address sends by
// default, and the mirror it sends to when asked with "?cdn=".
inline constexpr std::string_view kMainCdn = "gcdn.thunderstore.io";
inline constexpr std::string_view kMirrorCdn = "hcdn-1.hcdn.thunderstore.io";

// The configured hosts ("name" or "name:port") that are plain DNS names with
// an optional port, in order.
std::vector<std::string> cdnHosts(const List<std::string>& configured);
// The public repository's CDNs, the main one first.
std::vector<std::string> builtInCdns();

// The repository's download address asking for the archive from host: the
// main CDN is where it sends by default, any other is named by "?cdn=".
std::string viaCdn(const std::string& downloadUrl, const std::string& host);

// hosts with first moved to the front (when it is one of them).
std::vector<std::string> tryFirst(std::vector<std::string> hosts, const std::string& first);

// Asks every host's /healthz at once under the scheme ("https") and answers
// the first host in order that answered 200 within the client's limit, or ""
// when none did. It waits only for the answers of the hosts before it.
std::string firstHealthy(const HttpClient& client, const std::string& scheme, const std::vector<std::string>& hosts);

}  // namespace dravna
