#pragma once

// The WebView2 runtime: which version is installed, whether it is enough,
// and creating its environment without the vendor's loader library.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/registry.h"
#include "shells/webview2/webview2.h"

namespace dravna {

// Swipe navigation (Settings6) needs this runtime or later.
inline constexpr std::string_view kMinimumRuntime = "94.0.992.31";

using RuntimeVersion = std::array<unsigned, 4>;

// Four dot-separated numbers; nullopt for anything else, and for "0.0.0.0",
// which the updater writes for a runtime that is not installed.
std::optional<RuntimeVersion> parseRuntimeVersion(std::string_view text);

enum class RuntimeState { Ready, Missing, TooOld };

// The runtime that will be loaded, chosen as the vendor's loader chooses: a
// fixed-version runtime in WEBVIEW2_BROWSER_EXECUTABLE_FOLDER or in a
// WebView2 folder beside the program; else the first installed channel
// (stable, beta, dev, canary; canary first when
// WEBVIEW2_RELEASE_CHANNEL_PREFERENCE is 1), by the version its updater
// records, machine-wide first, then for this user.
struct RuntimeChoice {
    std::wstring library;  // its EmbeddedBrowserWebView.dll; "" when the updater names no folder
    bool fixed = false;
    std::string version;   // the updater's record; "" for a fixed version
};
std::optional<RuntimeChoice> chooseRuntime(Registry& registry, const std::wstring& programFolder);

// Whether that runtime is there and new enough.
RuntimeState runtimeState(Registry& registry, const std::wstring& programFolder = L"");

using EnvironmentHandler = ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;

// Starts creating the environment; the handler receives it on this thread's
// message loop. Through an official WebView2Loader.dll beside the program
// when one lies there, else through the chosen runtime's own library.
// WEBVIEW2_USER_DATA_FOLDER, when set, takes the data folder's place.
Result<void> createEnvironment(Registry& registry, const std::wstring& programFolder,
                               const std::wstring& userDataFolder, EnvironmentHandler* handler);

}  // namespace dravna
