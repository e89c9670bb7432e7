/*
 * Runs the call program as a child process with a chosen environment and talks to it one line at a
 * time over two pipes. `sandboxVariables` builds such an environment under one root folder. `call`
 * writes a numbered request, then reads lines until the one carrying that id comes back; any other
 * line is kept as an event for `takeEvents`. `finish` (also run by the destructor and by `kill`)
 * closes both pipes and reaps the child.
 */
#include "support/call_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <utility>

#include "support/test_support.h"

namespace dravna::test {

std::map<std::string, std::string> sandboxVariables(const std::string& root, const std::string& api,
                                                    const std::string& repo) {
    // Only home and tmp are created here; the data folder is named but not made.
    std::filesystem::create_directories(root + "/home");
    std::filesystem::create_directories(root + "/tmp");
    return {{"HOME", root + "/home"}, {"XDG_DATA_HOME", root + "/data"}, {"TMPDIR", root + "/tmp"},
            {"DRAVNA_API", api},      {"DRAVNA_REPO", repo},            {"PATH", "/usr/bin:/bin"}};
}

CallSession::CallSession(const std::map<std::string, std::string>& env) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // `dup2` clears close-on-exec on stdin and stdout, so the child keeps these two ends while the
    // `O_CLOEXEC` originals close at exec.
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> vars;
    for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = callProgram();
    char* argv[] = {program.data(), nullptr};
    // A failed spawn leaves `pid_` at 0, so `finish` returns -1 without waiting.
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
}

CallSession::~CallSession() { finish(); }

int CallSession::finish() {
    // Closing the write end first lets the child see end-of-file and exit before `waitpid` blocks.
    if (toChild_ >= 0) ::close(std::exchange(toChild_, -1));
    if (fromChild_ >= 0) ::close(std::exchange(fromChild_, -1));
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(std::exchange(pid_, 0), &status, 0);
    // A child ended by a signal, as after `kill`, also reports -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void CallSession::kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    finish();
}

void CallSession::send(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(toChild_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) events_.push_back("write failed");
}

std::string CallSession::call(const std::string& method, const std::string& args) {
    const std::string id = std::to_string(nextId_++);
    send(R"({"id":)" + id + R"(,"call":")" + method + R"(","args":)" + args + "}");
    // The trailing comma keeps id 1's prefix `{"id":1,` from matching an answer to id 10.
    const std::string answerStart = R"({"id":)" + id + ",";
    while (auto next = nextLine()) {
        if (next->starts_with(answerStart)) return *next;
        events_.push_back(std::move(*next));
    }
    // An empty string means no matching answer arrived before a read timed out or hit end-of-file.
    return "";
}

std::vector<std::string> CallSession::takeEvents() { return std::exchange(events_, {}); }

std::optional<std::string> CallSession::nextLine(std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        // Lines already buffered are returned before any poll, since one read can bring several.
        if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fromChild_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char buf[4096];
        const ssize_t n = ::read(fromChild_, buf, sizeof buf);
        if (n <= 0) return std::nullopt;
        buffer_.append(buf, static_cast<size_t>(n));
    }
}

}  // namespace dravna::test
