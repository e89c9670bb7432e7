#pragma once

// The partner installer's download into a folder of its own.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/http.h"

namespace dravna {

inline constexpr std::string_view kBrowserUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/130.0 Safari/537.36";

// The partner installer's folder: "dravna-yandex-<digits>", holding kInstallerName.
inline constexpr std::string_view kInstallerFolderPrefix = "dravna-yandex-";
inline constexpr std::string_view kInstallerName = "Yandex.exe";

// The partner installer download: 600 s, redirects by hand.
HttpClient partnerClient();

// Bytes written so far and the size the server announced (below 1: none).
using InstallerProgress = std::function<void(int64_t written, int64_t announced)>;

// Saves the link's answer as "Yandex.exe" in a new "dravna-yandex-<digits>"
// folder under tempDir and answers the file's path. The answer must be a 200
// whose final path ends in ".exe". A failure leaves neither file nor folder.
Result<std::string> downloadInstaller(const HttpClient& client, const std::string& link, const std::string& tempDir,
                                      const InstallerProgress& progress);

// Deletes the installer and its folder once empty; failures are ignored.
void removeInstaller(const std::string& file);

}  // namespace dravna
