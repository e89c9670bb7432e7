#pragma once

// Which game folders an Install or an Uninstall is rewriting the manifest of.
// Operations on different folders never wait for each other; on one folder an
// Uninstall is refused while an Install runs there, an Install while an
// Uninstall runs there, and Uninstalls take turns.

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "base/error.h"

namespace dravna {

class FolderClaims {
public:
    // Releases the folder when dropped.
    class Claim {
    public:
        Claim(Claim&& other) noexcept;
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        Claim& operator=(Claim&&) = delete;
        ~Claim();

    private:
        friend class FolderClaims;
        Claim(FolderClaims* owner, std::string folder, bool install);
        FolderClaims* owner_;
        std::string folder_;
        bool install_;
    };

    Result<Claim> forInstall(const std::string& folder);
    // Waits while another Uninstall holds the folder.
    Result<Claim> forUninstall(const std::string& folder);

private:
    struct Use {
        bool install = false;
        bool uninstall = false;
    };
    void release(const std::string& folder, bool install);

    std::mutex mu_;
    std::condition_variable released_;
    std::map<std::string, Use> uses_;
};

}  // namespace dravna
