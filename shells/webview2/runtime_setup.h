#pragma once

// Before the window opens: a sufficient WebView2 runtime is there, or the
// user is offered the vendor's installer. The installer is fetched over https
// only, into a folder of our own, and runs only with Microsoft's valid
// signature; otherwise the vendor's download page opens in the browser.

#include <windows.h>

#include <functional>
#include <string>

#include "base/error.h"
#include "platform/environment.h"
#include "platform/registry.h"

namespace dravna {

// The vendor's online installer (a small bootstrapper that downloads the rest).
inline constexpr std::string_view kRuntimeInstallerUrl = "https://go.microsoft.com/fwlink/p/?LinkId=2124703";
// Where a player gets the runtime by hand when ours cannot install it.
inline constexpr std::string_view kRuntimeDownloadPage = "https://developer.microsoft.com/microsoft-edge/webview2/";
// The signer the installer's Authenticode signature must name.
inline constexpr std::string_view kRuntimeSigner = "Microsoft Corporation";

// Allows a redirect of the installer's download: https only, at most ten.
Result<void> checkRuntimeRedirect(const std::string& target, int requests);

// What installing the runtime takes from the world; tests hand in fakes.
struct RuntimeInstaller {
    std::function<Result<void>(const std::string& path)> download;
    // The signer of a valid, trusted signature, else an error.
    std::function<Result<std::string>(const std::string& path)> signer;
    // Runs the installer and answers its exit status.
    std::function<Result<DWORD>(const std::string& path)> run;
    std::function<void(std::string_view address)> openPage;
};
RuntimeInstaller systemRuntimeInstaller();

// Fetches, checks and runs the installer in a new folder under tempDir,
// which is removed afterwards. A download or signature that fails opens the
// download page and answers the error.
Result<void> installRuntime(const RuntimeInstaller& installer, const std::string& tempDir);

// Ready, or installed after the user agreed; an error when the user declined
// or no runtime is there after the installer ran (the caller shows it).
Result<void> ensureRuntime(Registry& registry, Environment& environment, const std::wstring& programFolder,
                           const RuntimeInstaller& installer = systemRuntimeInstaller());

}  // namespace dravna
