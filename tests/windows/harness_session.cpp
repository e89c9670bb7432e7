/*
 * Runs dravna-call as a live child joined by two pipes: the test writes lines to its input while a
 * reader thread collects its output lines under mu_ and wakes waiters on changed_. waitForLine
 * blocks until some collected line has the given prefix or the output ends. finish closes the
 * input, which lets the program see end of input and exit; its output pipe then ends, the reader
 * stops, and every line is returned. The destructor runs finish, so a session always ends this
 * way.
 */
#include "windows/harness_session.h"

#include <chrono>

#include "platform/windows/system/windows_system.h"
#include "support/test_support.h"
#include "windows/windows_support.h"

namespace dravna::test {

HarnessSession::HarnessSession() {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childIn = nullptr, childOut = nullptr;
    if (!CreatePipe(&childIn, &input_, &inheritable, 0)) return;
    if (!CreatePipe(&output_, &childOut, &inheritable, 0)) {
        CloseHandle(childIn);
        return;
    }
    // The test's own ends must not be inherited: a child holding the write end of its own input
    // would never see that input end.
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    // The program's errors go straight to the test's own error stream.
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const std::wstring program = builtProgram(callProgram().c_str()).native();
    std::wstring line = commandLine(program, {});
    PROCESS_INFORMATION info{};
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        process_ = info.hProcess;
        CloseHandle(info.hThread);
    }
    // The child's ends are closed here so that only the child holds the output's write end; when
    // it exits, ReadFile fails and the reader stops. If the start failed, the reader stops at
    // once.
    CloseHandle(childIn);
    CloseHandle(childOut);
    reader_ = std::thread([this] { readAll(); });
}

HarnessSession::~HarnessSession() {
    finish();
    if (reader_.joinable()) reader_.join();
    if (output_) CloseHandle(output_);
    if (process_) CloseHandle(process_);
}

void HarnessSession::readAll() {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(output_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        std::lock_guard lock(mu_);
        partial_.append(buffer, got);
        // Whole lines are taken out as they complete; a partial line waits in partial_ for the
        // rest.
        for (size_t end; (end = partial_.find('\n')) != std::string::npos; partial_.erase(0, end + 1))
            lines_.push_back(partial_.substr(0, end));
        changed_.notify_all();
    }
    std::lock_guard lock(mu_);
    ended_ = true;
    changed_.notify_all();
}

void HarnessSession::send(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    if (input_) WriteFile(input_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string HarnessSession::waitForLine(const std::string& prefix) {
    std::unique_lock lock(mu_);
    std::string found;
    // Each wake scans from the first line, so an earlier matching line is found again; after 120
    // seconds or the program's end with no match the answer is "".
    changed_.wait_for(lock, std::chrono::seconds(120), [&] {
        for (const auto& l : lines_)
            if (l.starts_with(prefix)) {
                found = l;
                return true;
            }
        return ended_;
    });
    return found;
}

std::vector<std::string> HarnessSession::finish() {
    if (input_) {
        CloseHandle(input_);
        input_ = nullptr;
    }
    // Waits at most 120 seconds; a second call finds the input already closed and the process
    // already ended.
    if (process_) WaitForSingleObject(process_, 120000);
    if (reader_.joinable()) reader_.join();
    std::lock_guard lock(mu_);
    return lines_;
}

}  // namespace dravna::test
