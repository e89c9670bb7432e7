/*
 * Tests `running`, which answers whether any of the given executable names appears in the
 * platform's process list. The first test gives a fake machine a quoted, comma-separated list. Its
 * cases expect whole image names to match regardless of case, including Cyrillic ones. They expect
 * names without ".exe" and empty lists to give false, and a failing listing to give false as well.
 * Off Windows, a second test starts a real process under a generated ".exe" name, polls until the
 * native platform sees it, and after stopping it polls until it is gone.
 */
#include "discovery/running.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/test_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;

// One check: the names handed to `running` and the answer expected for them.
struct RunningCase {
    List<std::string> exe;
    bool running;
};

TEST(Running, MatchesWholeQuotedImageNamesEndingInExe) {
    test::FakeMachine machine;
    machine.processes.list =
        "\"System Idle Process\",\"0\",\"Services\",\"0\",\"8 K\"\n"
        "\"Lethal Company.exe\",\"4242\",\"Console\",\"1\",\"512 000 K\"\n"
        "\"MYGAME.EXE\",\"77\",\"Console\",\"1\",\"1 K\"\n"
        "\"Игра.exe\",\"78\",\"Console\",\"1\",\"1 K\"\n"
        "\"steam\",\"79\",\"Console\",\"1\",\"1 K\"\n";
    const RunningCase cases[] = {
        {{"Lethal Company.exe"}, true},
        {{"LETHAL COMPANY.EXE"}, true},
        {{"mygame.exe"}, true},
        {{"ИГРА.EXE"}, true},
        {{"Other.exe", "MyGame.Exe"}, true},
        {{"game.exe"}, false},           // only part of MYGAME.EXE
        {{"Lethal Company"}, false},     // no ".exe"
        {{"steam"}, false},              // runs, but is no ".exe" name
        {{"Company.exe"}, false},
        {{".exe"}, false},
        {{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(running(machine.platform(), c.exe), c.running) << c.exe.front();
    // A failing process listing is expected to give false, not an error.
    machine.processes.listFails = true;
    EXPECT_FALSE(running(machine.platform(), {"Lethal Company.exe"}));
}

#ifndef _WIN32
// The Windows build proves the running check against a real process list in
// its own tests; here a copy of a small program under a game's executable
// name is started and stopped by the test.
class FakeGame {
public:
    // The copy gives the process the ".exe" file name, and argv[0] is that path too. Sleeping 60
    // seconds outlasts the 10-second polling in `eventually`. If spawning fails, pid_ stays 0 and
    // `started()` reports false.
    explicit FakeGame(const std::string& path) {
        fs::copy_file("/bin/sleep", path);
        std::string arg0 = path, arg1 = "60";
        char* argv[] = {arg0.data(), arg1.data(), nullptr};
        if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    }
    ~FakeGame() { stop(); }
    bool started() const { return pid_ > 0; }
    // `waitpid` reaps the killed child so it leaves the process list. Resetting pid_ makes the
    // destructor's second `stop()` do nothing.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
};

// Checks the condition every 10 ms until it holds or 10 seconds pass, because the process list can
// lag behind a spawn or kill.
bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(Running, SeesARealProcessByItsExecutableName) {
    test::TempDir dir;
    // The test's own pid keeps the name distinct between concurrent runs, e.g. "Game4321".
    const std::string name = "Game" + std::to_string(::getpid());
    FakeGame game(dir / (name + ".exe"));
    ASSERT_TRUE(game.started());
    const Platform platform = nativePlatform();
    ASSERT_TRUE(eventually([&] { return running(platform, {name + ".exe"}); }));
    std::string upper = name, lower = name;
    for (char& c : upper) c = static_cast<char>(toupper(c));
    for (char& c : lower) c = static_cast<char>(tolower(c));
    // With name "Game4321", "ame4321.exe" is only part of the image name and "Game4321.ex" lacks
    // the full suffix, so both are expected false.
    const RunningCase cases[] = {
        {{upper + ".EXE"}, true},
        {{lower + ".exe"}, true},
        {{"Missing.exe", name + ".exe"}, true},
        {{name}, false},
        {{name.substr(1) + ".exe"}, false},
        {{name + ".ex"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(running(platform, c.exe), c.running) << c.exe.back();
    game.stop();
    // Stopping must eventually take the name off the list.
    EXPECT_TRUE(eventually([&] { return !running(platform, {name + ".exe"}); }));
}

#endif

}  // namespace
}  // namespace dravna
