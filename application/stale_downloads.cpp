/*
 * Deletes leftovers of earlier downloads from the temporary folder. It touches package archives
 * named by prefix, sixteen lowercase hex digits and suffix, and installer folders named by prefix
 * and digits. Each must be last written longer than kStaleAfter ago, and entries are judged by
 * their own status without following links.
 */
#include "application/stale_downloads.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/files.h"
#include "install/download.h"
#include "offer/download.h"

namespace dravna {

namespace fs = std::filesystem;

namespace {

bool allOf(std::string_view s, std::string_view allowed) {
    // Empty text fails, so a bare prefix with nothing after it never matches.
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) { return allowed.find(c) != std::string_view::npos; });
}

bool isArchiveName(std::string_view name) {
    if (!name.starts_with(kArchivePrefix) || !name.ends_with(kArchiveSuffix)) return false;
    const std::string_view middle =
        name.substr(kArchivePrefix.size(), name.size() - kArchivePrefix.size() - kArchiveSuffix.size());
    // For example, a name with the prefix, then a1b2c3d4e5f60718, then the suffix matches, while
    // uppercase digits or fifteen characters fail.
    return middle.size() == 16 && allOf(middle, "0123456789abcdef");
}

bool isInstallerFolderName(std::string_view name) {
    return name.starts_with(kInstallerFolderPrefix) && allOf(name.substr(kInstallerFolderPrefix.size()), "0123456789");
}

bool isStale(const fs::path& path) {
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    // A write time that cannot be read counts as fresh, so the entry is kept.
    return !ec && fs::file_time_type::clock::now() - written > kStaleAfter;
}

void removeInstallerFolder(const fs::path& dir) {
    const fs::path installer = dir / fsPath(std::string(kInstallerName));
    std::error_code ec;
    // Anything beside the installer is not ours: then all of it stays.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() != installer.filename()) return;
    // A listing that failed partway may have missed foreign files, so the folder stays.
    if (ec) return;
    const auto status = fs::symlink_status(installer, ec);
    if (fs::exists(status)) {
        // An installer entry that is not a regular file, or a recent one, keeps the whole folder.
        if (!fs::is_regular_file(status) || !isStale(installer)) return;
        fs::remove(installer, ec);
    }
    fs::remove(dir, ec);  // only when it is empty
}

}  // namespace

void removeStaleDownloads(const std::string& tempDir) {
    std::error_code ec;
    for (fs::directory_iterator it(fsPath(tempDir), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = utf8Path(it->path().filename());
        std::error_code ignored;
        const auto status = it->symlink_status(ignored);
        // A failed status lookup is neither file nor directory, so the entry is left alone.
        if (isArchiveName(name) && fs::is_regular_file(status) && isStale(it->path())) fs::remove(it->path(), ignored);
        if (isInstallerFolderName(name) && fs::is_directory(status) && isStale(it->path()))
            removeInstallerFolder(it->path());
    }
}

}  // namespace dravna
