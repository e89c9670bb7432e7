/*
 * Tracks, per canonical folder key, whether an install and an uninstall currently hold that
 * folder. forInstall and forUninstall set their flag under the mutex and return a move-only Claim.
 * When the Claim is destroyed it calls release, which clears the flag, drops the entry once both
 * flags are clear and wakes every waiting forUninstall so it can check again.
 */
#include "application/folder_claims.h"

#include <utility>

#include "base/files.h"
#include "platform/native_file.h"

namespace dravna {

FolderClaims::Claim::Claim(FolderClaims* owner, std::string folder, bool install)
    : owner_(owner), folder_(std::move(folder)), install_(install) {}

// The moved-from claim keeps a null owner, so only the new claim releases the folder.
FolderClaims::Claim::Claim(Claim&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), folder_(std::move(other.folder_)), install_(other.install_) {}

FolderClaims::Claim::~Claim() {
    if (owner_) owner_->release(folder_, install_);
}

// One folder reached through a link, or spelled in other letter case on
// Windows, is still one folder.
static std::string claimKey(const std::string& folder) { return utf8Path(canonicalFolder(fsPath(folder))); }

Result<FolderClaims::Claim> FolderClaims::forInstall(const std::string& path) {
    const std::string folder = claimKey(path);
    std::lock_guard lock(mu_);
    Use& use = uses_[folder];
    if (use.uninstall) return fail("дождитесь окончания удаления");
    use.install = true;
    return Claim(this, folder, true);
}

Result<FolderClaims::Claim> FolderClaims::forUninstall(const std::string& path) {
    const std::string folder = claimKey(path);
    std::unique_lock lock(mu_);
    for (;;) {
        // The entry is looked up again on each pass because release may have erased it while the
        // lock was given up in wait.
        Use& use = uses_[folder];
        if (use.install) return fail("дождитесь окончания установки в этой игре");
        if (!use.uninstall) {
            use.uninstall = true;
            return Claim(this, folder, false);
        }
        released_.wait(lock);
    }
}

void FolderClaims::release(const std::string& folder, bool install) {
    {
        std::lock_guard lock(mu_);
        Use& use = uses_[folder];
        (install ? use.install : use.uninstall) = false;
        // Erasing idle entries keeps the map to folders in use.
        if (!use.install && !use.uninstall) uses_.erase(folder);
    }
    // Waiters are woken after the lock is dropped, so they need not block on it at once.
    released_.notify_all();
}

}  // namespace dravna
