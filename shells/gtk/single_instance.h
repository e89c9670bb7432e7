#pragma once

// One running instance without a session bus: a lock file decides which
// process runs, and a Unix socket beside it carries a later start's
// arguments and working folder to that process.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "base/error.h"

namespace dravna {

struct Handoff {
    std::vector<std::string> args;  // without the program path
    std::string workingDir;
};

using HandoffHandler = std::function<void(Handoff)>;

// Held by the running instance: the lock and the listening socket, released
// (socket file removed) when it goes.
struct InstanceMailbox {
    InstanceMailbox() = default;
    InstanceMailbox(const InstanceMailbox&) = delete;
    InstanceMailbox& operator=(const InstanceMailbox&) = delete;
    ~InstanceMailbox();

    int lockFd = -1;
    std::string socketPath;
    GSocketService* service = nullptr;
    std::unique_ptr<HandoffHandler> handler;
};

// Becomes the running instance (a mailbox whose handler is called on a worker
// thread for each later start), or hands `me` over to the running one and
// answers nullptr.
Result<std::unique_ptr<InstanceMailbox>> claimInstance(const std::string& id, const Handoff& me,
                                                       HandoffHandler onHandoff);

}  // namespace dravna
