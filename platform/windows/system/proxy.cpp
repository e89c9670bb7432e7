/*
 * Works out which proxy the current user's Windows Internet settings choose for one address. The
 * answer is a proxy text, "DIRECT", or "" when the settings cannot be read. proxyFor reads the
 * settings and asks fromScript first when a script is named or detection is on. When the script
 * gives nothing, it falls back to the fixed proxy and its bypass list. GlobalText and Session
 * release what WinHTTP hands back on every path.
 */
#include <windows.h>
#include <winhttp.h>

#include "base/url.h"
#include "platform/proxy_rules.h"
#include "platform/windows/system/windows_system.h"

namespace dravna {

namespace {

// The strings WinHTTP hands over, freed as it asks.
struct GlobalText {
    LPWSTR text = nullptr;
    ~GlobalText() {
        if (text) GlobalFree(text);
    }
    std::string utf8() const { return text ? utf8Text(text) : ""; }
};

struct Session {
    HINTERNET handle = WinHttpOpen(L"Dravna", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                   WINHTTP_NO_PROXY_BYPASS, 0);
    ~Session() {
        if (handle) WinHttpCloseHandle(handle);
    }
};

std::string schemeOf(const std::string& url) {
    const auto end = url.find("://");
    return end == std::string::npos ? "" : url.substr(0, end);
}

// What the auto-config script says for the address: a proxy, "DIRECT", or
// "" when there is no script or it cannot be run.
std::string fromScript(const std::string& url, bool autoDetect, const std::string& scriptUrl) {
    Session session;
    if (!session.handle) return "";
    WINHTTP_AUTOPROXY_OPTIONS options{};
    // Declared outside the if so the wide text outlives options, which only points at it until
    // WinHttpGetProxyForUrl returns.
    const std::wstring script = wideText(scriptUrl);
    if (!scriptUrl.empty()) {
        options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = script.c_str();
    }
    if (autoDetect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info{};
    // A failed lookup yields "", so proxyFor moves on to the fixed proxy.
    if (!WinHttpGetProxyForUrl(session.handle, wideText(url).c_str(), &options, &info)) return "";
    // Taken before the access-type check so the returned strings are freed on the "DIRECT" path as
    // well.
    const GlobalText proxy{info.lpszProxy}, bypass{info.lpszProxyBypass};
    if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY) return "DIRECT";
    const std::string chosen = proxyForScheme(proxy.utf8(), schemeOf(url));
    return chosen.empty() ? "DIRECT" : chosen;
}

}  // namespace

std::string WindowsEnvironment::proxyFor(const std::string& url) const {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return "";
    const GlobalText script{config.lpszAutoConfigUrl}, proxy{config.lpszProxy}, bypass{config.lpszProxyBypass};
    if (config.fAutoDetect || config.lpszAutoConfigUrl) {
        const std::string chosen = fromScript(url, config.fAutoDetect, script.utf8());
        // An empty answer means the script could not be used, not that it chose a direct
        // connection, so the fixed settings still decide.
        if (!chosen.empty()) return chosen;
    }
    const auto parts = splitAddress(url);
    // The bypass list is checked only when the address splits into parts; no fixed proxy at all
    // means a direct connection.
    if (!proxy.text || (parts && proxyBypassed(bypass.utf8(), parts->host))) return "DIRECT";
    const std::string chosen = proxyForScheme(proxy.utf8(), schemeOf(url));
    return chosen.empty() ? "DIRECT" : chosen;
}

}  // namespace dravna
