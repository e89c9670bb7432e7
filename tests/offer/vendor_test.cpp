/*
 * Tables for the vendor host check and for the redirect rule the partner download uses. A host
 * matches a vendor domain or its subdomains in any letter case, with a port allowed, while names
 * that merely contain the vendor's name do not match.
 */
#include <gtest/gtest.h>

#include "offer/vendor.h"

namespace dravna {
namespace {

TEST(VendorHost, DomainsAndLookAlikes) {
    // An IPv6 literal and the empty string are not vendor hosts.
    const std::vector<std::pair<std::string, bool>> cases{
        {"yandex.ru", true},
        {"yandex.net", true},
        {"yandex.com", true},
        {"download.cdn.yandex.net", true},
        {"Downloads.YANDEX.RU", true},
        {"downloads.yandex.ru:443", true},
        {"evilyandex.ru", false},
        {"yandex.ru.evil.com", false},
        {"yandex.org", false},
        {"yandex", false},
        {"[::1]:443", false},
        {"", false},
    };
    for (const auto& [host, vendor] : cases) EXPECT_EQ(isVendorHost(host), vendor) << host;
}

TEST(PartnerRedirect, CountsRequestsAndNamesTheForeignHostAsWritten) {
    struct Case {
        std::string target;
        int requests;
        std::string error;  // "" when followed
    };
    // requests is the count so far: 10 passes and 11 fails whatever the target, so the count is
    // checked before the host.
    const std::vector<Case> cases{
        {"https://cache-1.download.yandex.net/Yandex.exe", 1, ""},
        {"https://download.yandex.ru/x", 10, ""},
        {"https://download.yandex.ru/x", 11, "слишком много переадресаций"},
        {"https://evil.example/x", 11, "слишком много переадресаций"},
        {"https://EvilYandex.ru:8443/Yandex.exe", 1, "переадресация на чужой сайт: EvilYandex.ru:8443"},
        {"http://yandex.ru.evil.com/x", 2, "переадресация на чужой сайт: yandex.ru.evil.com"},
        {"ftp://yandex.ru/x", 1, ""},  // the scheme of a target is not the rule's concern
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // A foreign host is named with its letter case and port as written in the target, not in a
        // normalised form.
        auto r = checkPartnerRedirect(c.target, c.requests);
        if (c.error.empty()) {
            EXPECT_TRUE(r) << r.error().message();
            continue;
        }
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), c.error);
    }
}

}  // namespace
}  // namespace dravna
