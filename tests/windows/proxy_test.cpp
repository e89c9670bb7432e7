// The proxy of the current user's Internet settings, set the way the
// settings dialog stores it (the DefaultConnectionSettings blob), read back
// through WinHTTP.

#include <windows.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "platform/windows/system/windows_system.h"
#include "support/test_support.h"

namespace dravna {
namespace {

constexpr wchar_t kConnections[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
constexpr wchar_t kValue[] = L"DefaultConnectionSettings";
constexpr DWORD kDirect = 1, kProxy = 2, kScript = 4;

// The blob: a header (version, counter, flags), then the proxy list, the
// bypass list and the script address, each a length and its bytes.
std::string settings(DWORD flags, const std::string& proxy, const std::string& bypass, const std::string& script) {
    std::string blob;
    const auto dword = [&](DWORD v) { blob.append(reinterpret_cast<const char*>(&v), sizeof v); };
    dword(0x46);
    dword(1);
    dword(flags);
    for (const std::string* text : {&proxy, &bypass, &script}) {
        dword(static_cast<DWORD>(text->size()));
        blob += *text;
    }
    blob.append(32, '\0');
    return blob;
}

// Sets the blob for one test and puts back what was there.
class InternetSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kConnections, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
        DWORD size = 0;
        had_ = RegQueryValueExW(key_, kValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
        old_.resize(size);
        if (had_) RegQueryValueExW(key_, kValue, nullptr, nullptr, reinterpret_cast<BYTE*>(old_.data()), &size);
    }
    void TearDown() override {
        if (had_) RegSetValueExW(key_, kValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(old_.data()), static_cast<DWORD>(old_.size()));
        else RegDeleteValueW(key_, kValue);
        RegCloseKey(key_);
    }
    void set(const std::string& blob) {
        ASSERT_EQ(RegSetValueExW(key_, kValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(blob.data()),
                                 static_cast<DWORD>(blob.size())),
                  ERROR_SUCCESS);
    }

    HKEY key_ = nullptr;
    bool had_ = false;
    std::string old_;
    WindowsEnvironment env;
};

TEST_F(InternetSettings, AFixedProxyIsUsedButForBypassedHosts) {
    set(settings(kDirect | kProxy, "http=web.lan:80;https=secure.lan:3128", "<local>;*.lan", ""));
    EXPECT_EQ(env.proxyFor("https://gcdn.thunderstore.io/live/a.zip"), "secure.lan:3128");
    EXPECT_EQ(env.proxyFor("http://dravna.ru/api/client/games.json"), "web.lan:80");
    EXPECT_EQ(env.proxyFor("http://intranet/x"), "DIRECT");
    EXPECT_EQ(env.proxyFor("https://files.lan/x"), "DIRECT");
}

TEST_F(InternetSettings, NoProxyMeansDirect) {
    set(settings(kDirect, "", "", ""));
    EXPECT_EQ(env.proxyFor("https://thunderstore.io/"), "DIRECT");
}

// A proxy auto-config script named in the settings decides per address.
TEST_F(InternetSettings, AnAutoConfigScriptDecides) {
    test::LoopbackServer pac;
    pac.server().Get("/proxy.pac", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("function FindProxyForURL(url, host) {\n"
                        "  if (host == \"thunderstore.io\") return \"PROXY pac.lan:8080\";\n"
                        "  return \"DIRECT\";\n}\n",
                        "application/x-ns-proxy-autoconfig");
    });
    pac.start();
    set(settings(kDirect | kScript, "", "", pac.url() + "/proxy.pac"));
    EXPECT_EQ(env.proxyFor("https://thunderstore.io/package/download/Ns/A/1.0.0/"), "pac.lan:8080");
    EXPECT_EQ(env.proxyFor("https://example.org/"), "DIRECT");
}

}  // namespace
}  // namespace dravna
