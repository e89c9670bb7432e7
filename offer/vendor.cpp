/*
 * Checks the redirect targets of the installer download against the vendor's domains, ignoring
 * letter case and any port.
 */
#include "offer/vendor.h"

#include <algorithm>

#include "base/text.h"
#include "base/url.h"

namespace dravna {

namespace {

constexpr int kMaxRequests = 10;

// "host:port" without its port; a bracketed IPv6 host keeps its colons.
std::string_view withoutPort(std::string_view host) {
    // For example, "host:8080" gives "host". Without a colon, find returns npos and substr keeps
    // the whole string.
    if (!host.starts_with('[')) return host.substr(0, host.find(':'));
    const auto close = host.find(']');
    // For example, "[::1]:443" gives "[::1]". An unclosed bracket keeps the whole host.
    return close == std::string_view::npos ? host : host.substr(0, close + 1);
}

}  // namespace

bool isVendorHost(std::string_view host) {
    if (host.empty()) return false;
    const std::string name = lowerAscii(withoutPort(host));
    return std::ranges::any_of(kVendorDomains, [&](std::string_view domain) {
        // For a domain d, "x.d" passes but "xd" does not, because the character before the suffix
        // must be a dot.
        return name == domain || (name.size() > domain.size() && name.ends_with(domain) &&
                                  name[name.size() - domain.size() - 1] == '.');
    });
}

Result<void> checkPartnerRedirect(const std::string& target, int requests) {
    // Once requests is above ten, the redirect fails even when the target is a vendor host.
    if (requests > kMaxRequests) return fail("слишком много переадресаций");
    const auto parts = splitAddress(target);
    if (parts && isVendorHost(parts->host)) return {};
    // The message shows the host, with ":port" when one was given, or the raw target when it
    // cannot be split.
    const std::string written = !parts ? target : parts->port.empty() ? parts->host : parts->host + ":" + parts->port;
    return fail("переадресация на чужой сайт: " + written);
}

}  // namespace dravna
