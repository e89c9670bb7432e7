#pragma once

// dravna-call fed one request at a time, so a call can wait for the answer of
// the one before (the harness runs calls concurrently). Every other line it
// prints (events) is kept in order.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace dravna::test {

// The variables of a dravna-call whose home, data and temporary folders lie
// under root (the home and temporary folders are made), against these
// catalogue and repository addresses.
std::map<std::string, std::string> sandboxVariables(const std::string& root, const std::string& api,
                                                    const std::string& repo);

class CallSession {
public:
    explicit CallSession(const std::map<std::string, std::string>& env);
    ~CallSession();
    CallSession(const CallSession&) = delete;
    CallSession& operator=(const CallSession&) = delete;

    // Sends a request and answers its answer line ("" when none came).
    std::string call(const std::string& method, const std::string& args);
    // Sends any line, such as a folder dialog's next answer.
    void send(const std::string& line);
    // Ends the input, waits for the program and answers its exit status.
    int finish();
    // Ends the program with SIGKILL, as a crash or a power cut would.
    void kill();
    // The next line the program prints, answer or not; none when nothing
    // came within the time or the program ended.
    std::optional<std::string> nextLine(std::chrono::milliseconds within = std::chrono::seconds(60));
    // The lines that were not answers, taken since the last call of this.
    std::vector<std::string> takeEvents();

private:

    pid_t pid_ = 0;
    int toChild_ = -1, fromChild_ = -1;
    int nextId_ = 1;
    std::string buffer_;
    std::vector<std::string> events_;
};

}  // namespace dravna::test
