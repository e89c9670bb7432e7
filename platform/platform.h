#pragma once

// The machine facilities the logic uses, handed to App by the entry point
// (or by tests, as fakes). Non-owning.

namespace dravna {

class Registry;
class Processes;
class Environment;

struct Platform {
    Registry* registry = nullptr;
    Processes* processes = nullptr;
    Environment* environment = nullptr;
};

// This machine's real facilities, alive for the whole process.
Platform nativePlatform();

}  // namespace dravna
