/*
 * Runs and inspects processes on Linux. runOutput spawns a program with its standard output piped
 * back, reads all of it, then waits for the exit status. start spawns without waiting and reaps
 * the child on a detached thread. processList walks /proc, openFolder goes through xdg-open, and
 * Windows installers are refused.
 */
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/system/linux_system.h"

extern char** environ;

namespace dravna {

namespace {

// Closes a descriptor on every way out.
struct Fd {
    // -1 marks no descriptor, which the destructor skips.
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        bool replaced = false;
        // A variable named in extra is dropped from the inherited copy, so it appears once, with
        // the new value.
        for (const auto& [k, v] : extra) replaced = replaced || entry.starts_with(k + "=");
        if (!replaced) env.emplace_back(entry);
    }
    for (const auto& [k, v] : extra) env.push_back(k + "=" + v);
    return env;
}

// The pointers point into items and hold only while items is alive and unchanged; the trailing
// null ends the list as spawn expects.
std::vector<char*> pointers(std::vector<std::string>& items) {
    std::vector<char*> out;
    for (auto& s : items) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

Error spawnError(int err, const std::string& program) {
    // ENOENT means no such program was found, on PATH or at the given path.
    if (err == ENOENT) return Error::msg("не найдена программа " + program);
    return Error::msg("не удалось запустить " + program + ": " + errnoError(err, "").message());
}

}  // namespace

Result<std::string> LinuxProcesses::runOutput(const std::string& program, const std::vector<std::string>& args,
                                              const RunOptions& options) {
    int pipeFds[2];
    // O_CLOEXEC keeps both ends out of the child; only the copy duplicated onto its standard
    // output stays open there.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::unexpected(spawnError(errno, program));
    Fd readEnd{pipeFds[0]}, writeEnd{pipeFds[1]};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is redirected; standard input and error are inherited.
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDOUT_FILENO);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    auto argvPtrs = pointers(argv);
    auto env = environmentWith(options.extraEnv);
    auto envPtrs = pointers(env);
    pid_t pid = 0;
    // posix_spawnp searches PATH when the name has no slash.
    const int err = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argvPtrs.data(), envPtrs.data());
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return std::unexpected(spawnError(err, program));
    ::close(writeEnd.fd);
    writeEnd.fd = -1;

    std::string out;
    char buf[16384];
    for (;;) {
        // All output is read before waiting, so a child that fills the pipe is never left blocked
        // while the parent waits on it.
        const ssize_t n = ::read(readEnd.fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    int status = 0;
    // Retries only when a signal interrupted the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal reports code -1; an exit code of 2 reports "(код 2)".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return fail(program + " завершилась с ошибкой (код " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
    return out;
}

Result<void> LinuxProcesses::start(const std::string& program, const std::string& arg) {
    std::vector<std::string> argv{program, arg};
    auto argvPtrs = pointers(argv);
    pid_t pid = 0;
    // No file actions; the child inherits the parent's environment as it is.
    const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argvPtrs.data(), environ);
    if (err != 0) return std::unexpected(spawnError(err, program));
    // Reap it whenever it ends so no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

// Each process's argv[0] base name, after the last "/" or "\" (a Proton game
// shows its Windows path), as a quoted CSV line like tasklist's.
Result<std::string> LinuxProcesses::processList() {
    std::error_code ec;
    std::filesystem::directory_iterator it("/proc", ec);
    if (ec) return std::unexpected(Error::msg("не удалось прочитать список процессов"));
    std::string out;
    // Advanced with an error code: a range-for would throw on a read error.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const auto& entry = *it;
        const std::string pid = entry.path().filename().string();
        // Only numeric entries are processes; entries like "self" are skipped.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string argv0;
        // Reading up to the first NUL gives argv[0]; an empty command line, as kernel threads
        // have, is skipped.
        if (!in || !std::getline(in, argv0, '\0') || argv0.empty()) continue;
        const auto slash = argv0.find_last_of("/\\");
        const std::string name = slash == std::string::npos ? argv0 : argv0.substr(slash + 1);
        // For example "/usr/bin/bash" with pid 412 gives the line "bash","412".
        out += "\"" + name + "\",\"" + pid + "\"\n";
    }
    return out;
}

// xdg-open is started and not waited for, so its own exit status is not seen here.
Result<void> LinuxProcesses::openFolder(const std::string& folder) { return start("xdg-open", folder); }

Result<void> LinuxProcesses::startInstaller(const std::string&) {
    return fail("установщики Windows в этой системе не запускаются");
}

}  // namespace dravna
