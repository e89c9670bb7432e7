#pragma once

// Before the window opens: a sufficient WebView2 runtime is there, or the
// user is offered the vendor's installer.

#include "base/error.h"
#include "platform/environment.h"
#include "platform/registry.h"

namespace dravna {

// The vendor's online installer (a small bootstrapper that downloads the rest).
inline constexpr std::string_view kRuntimeInstallerUrl = "https://go.microsoft.com/fwlink/p/?LinkId=2124703";

// Ready, or installed after the user agreed; an error when the user declined
// or the installer could not be fetched or started (shown in a box first).
Result<void> ensureRuntime(Registry& registry, Environment& environment);

}  // namespace dravna
