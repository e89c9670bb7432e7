/*
 * Checks proxyForScheme, which picks the proxy a list names for a scheme, and proxyBypassed, which
 * tells whether a bypass list exempts a host.
 */
#include "platform/proxy_rules.h"

#include <gtest/gtest.h>

namespace dravna {
namespace {

// A bare entry serves any scheme and scheme=host only its own; a space also separates entries, and
// no match gives empty text.
TEST(ProxyRules, TheListNamesAProxyPerScheme) {
    const struct {
        const char *list, *scheme, *proxy;
    } cases[] = {
        {"proxy.lan:3128", "https", "proxy.lan:3128"},
        {"http=web.lan:80;https=secure.lan:443", "https", "secure.lan:443"},
        {"http=web.lan:80;https=secure.lan:443", "http", "web.lan:80"},
        {"ftp=f.lan:21", "https", ""},
        {"ftp=f.lan:21 all.lan:8080", "https", "all.lan:8080"},
        {"", "http", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(proxyForScheme(c.list, c.scheme), c.proxy) << c.list << " " << c.scheme;
}

// <local> matches a dotless host, '*' patterns ignore letter case, and ';' or ', ' separates
// patterns.
TEST(ProxyRules, TheBypassListNamesLocalAndPatternedHosts) {
    const struct {
        const char *bypass, *host;
        bool bypassed;
    } cases[] = {
        {"<local>", "intranet", true},
        {"<local>", "thunderstore.io", false},
        {"*.lan;10.*", "Files.LAN", true},
        {"*.lan;10.*", "10.0.0.7", true},
        {"*.lan, 10.*", "gcdn.thunderstore.io", false},
        {"", "anything", false},
    };
    for (const auto& c : cases) EXPECT_EQ(proxyBypassed(c.bypass, c.host), c.bypassed) << c.bypass << " " << c.host;
}

}  // namespace
}  // namespace dravna
