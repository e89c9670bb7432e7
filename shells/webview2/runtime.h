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

// The stable runtime's version as its updater records it, machine-wide
// first, then for this user; the first usable one counts.
RuntimeState runtimeState(Registry& registry);

using EnvironmentHandler = ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;

// Starts creating the environment; the handler receives it on this thread's
// message loop. Through an official WebView2Loader.dll beside the program
// when one lies there, else through the installed runtime's own library.
Result<void> createEnvironment(Registry& registry, const std::wstring& programFolder,
                               const std::wstring& userDataFolder, EnvironmentHandler* handler);

}  // namespace dravna
