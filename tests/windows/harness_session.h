#pragma once

// dravna-call.exe driven line by line: each request is sent only after the
// answers it depends on have arrived, since the harness runs every call on a
// thread of its own.

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dravna::test {

class HarnessSession {
public:
    // The child inherits this process's environment.
    HarnessSession();
    ~HarnessSession();
    HarnessSession(const HarnessSession&) = delete;
    HarnessSession& operator=(const HarnessSession&) = delete;

    bool started() const { return process_ != nullptr; }
    void send(const std::string& line);
    // The first output line that starts with `prefix`; "" after the time limit.
    std::string waitForLine(const std::string& prefix);
    // Closes the input, waits for the exit; answers every output line.
    std::vector<std::string> finish();

private:
    void readAll();

    HANDLE process_ = nullptr, input_ = nullptr, output_ = nullptr;
    std::thread reader_;
    std::mutex mu_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::string partial_;
    bool ended_ = false;
};

}  // namespace dravna::test
