#pragma once

// Shared test helpers: temporary folders, fake machine facilities, a
// loopback server and the dravna-call runner.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/environment.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace httplib {
class Server;
}

namespace dravna::test {

// Sanitizer builds run several times slower, most of all on a busy machine:
// a test's time limits go through this one factor (tests/CMakeLists.txt).
#ifndef DRAVNA_TIME_SCALE
#define DRAVNA_TIME_SCALE 1
#endif
template <class Rep, class Period>
constexpr std::chrono::duration<Rep, Period> scaled(std::chrono::duration<Rep, Period> limit) {
    return limit * DRAVNA_TIME_SCALE;
}

// A fresh folder, deleted with everything in it at the end of the test.
// Paths under it are joined by the machine's own rules, as the program
// joins them, so they compare equal to what it answers.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const;

private:
    std::string path_;
};

void writeText(const std::string& path, const std::string& text);  // makes parent folders
std::string readText(const std::string& path);
// tests/fixtures, and the dravna-call this build made. Functions, not macros
// in every test file: their absolute paths would make each checkout's
// compile commands differ, and no cached compile would serve another one.
std::string fixture(const std::string& name);
std::string fixtureText(const std::string& name);  // the fixture file's bytes
std::string callProgram();
// text with the first `from` replaced; a `from` that is not there fails the test.
std::string replacedOnce(std::string text, const std::string& from, const std::string& to);
// Every entry under a folder, by path relative to it, sorted.
std::vector<std::string> filesUnder(const std::filesystem::path& root);
// A file's or folder's modification time, on Windows too.
void setWriteTime(const std::filesystem::path& path, std::filesystem::file_time_type time);

// Variables are only what the test sets; data and temp folders are given.
class FakeEnvironment : public Environment {
public:
    std::map<std::string, std::string> vars;
    std::string data, temp, home;
    std::string get(std::string_view name) const override;
    std::string dataBase() const override { return data; }
    std::string tempDir() const override { return temp; }
    std::string homeDir() const override { return home; }
};

class FakeRegistry : public Registry {
public:
    // (root, key, name) -> value
    std::map<std::tuple<RegistryRoot, std::string, std::string>, std::string> values;
    std::vector<std::string> openedKeys;
    std::vector<std::string> readStrings(RegistryRoot root, const std::string& key,
                                         const std::vector<std::string>& names) override;
};

class FakeProcesses : public Processes {
public:
    std::string list;              // processList() answer
    bool listFails = false;
    std::function<void()> beforeList;  // runs first in each processList(), if set
    std::vector<std::vector<std::string>> started;
    std::string signature = "";    // the signature checker's output; "" fails
    Result<std::string> runOutput(const std::string&, const std::vector<std::string>&, const RunOptions&) override;
    Result<void> start(const std::string& program, const std::string& arg) override;
    Result<std::string> processList() override;
    Result<void> openFolder(const std::string& folder) override;
    Result<void> startInstaller(const std::string& file) override;
};

class RecordingShell : public Shell {
public:
    std::vector<std::pair<std::string, std::string>> events;
    std::vector<std::string> opened, window;
    std::vector<Result<std::string>> folderAnswers;
    std::vector<std::string> folderTitles;
    std::vector<Result<std::string>> fileAnswers;
    std::vector<FileChoice> fileChoices;
    std::mutex mu;
    void emit(const std::string& event, const std::string& json) override;
    Result<std::string> chooseFolder(const std::string& title) override;
    Result<std::string> chooseFile(const FileChoice& choice) override;
    void minimise() override { record("minimise"); }
    void toggleMaximise() override { record("toggle-maximise"); }
    void unminimise() override { record("unminimise"); }
    void show() override { record("show"); }
    void quit() override { record("quit"); }
    void openAddress(const std::string& address) override;

private:
    void record(const char* what);
};

// All fakes together, wired into one Platform.
struct FakeMachine {
    FakeEnvironment environment;
    FakeRegistry registry;
    FakeProcesses processes;
    Platform platform() { return Platform{&registry, &processes, &environment}; }
    // Data and temporary folders inside the test's own folder.
    void useFolders(const TempDir& dir) {
        environment.data = dir / "data";
        environment.temp = dir / "tmp";
    }
};

// A cpp-httplib server on 127.0.0.1 with a free port, stopped at the end.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    httplib::Server& server() { return *server_; }
    // Starts listening; call after the routes are set.
    void start();
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

// Answers the games list at /games.json and starts the server.
void serveGames(LoopbackServer& catalogue, std::string gamesJson);

// Runs build/dravna-call with the given stdin lines and extra environment;
// answers every stdout line.
struct HarnessRun {
    std::vector<std::string> lines;
    int status = -1;
};
HarnessRun runHarness(const std::vector<std::string>& input, const std::map<std::string, std::string>& env);

}  // namespace dravna::test
