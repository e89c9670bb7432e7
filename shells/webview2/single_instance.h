#pragma once

// One running instance: a named mutex decides which process runs; a later
// start finds the running window by its class and hands its arguments and
// working folder over with WM_COPYDATA.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dravna {

inline constexpr const wchar_t* kWindowClass = L"DravnaWindow";

struct Handoff {
    std::vector<std::string> args;  // without the program path
    std::string workingDir;
};

// Held by the running instance for its whole life.
struct InstanceLock {
    explicit InstanceLock(HANDLE m) : mutex(m) {}
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock() { CloseHandle(mutex); }
    HANDLE mutex;
};

// This process's arguments (without the program path) and working folder.
Handoff thisStart();

// The lock when this process is the first, else nullptr after handing `me`
// over to the running instance (which may still be creating its window).
std::unique_ptr<InstanceLock> claimInstance(const std::string& id, const Handoff& me);

// The payload of a WM_COPYDATA sent by claimInstance; nullopt for others.
std::optional<Handoff> readHandoff(const COPYDATASTRUCT& data);

}  // namespace dravna
