// SetPackageEnabled and Unused end to end through dravna-call on a real game
// folder: the names the files carry, the manifest and what GameState tells.

#include <chrono>
#include <filesystem>
#include <thread>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include "base/records.h"
#include "fake_repo.h"
#include "game_rules.h"
#include "base/manifest.h"
#include "support/call_session.h"
#include "zip_builder.h"

namespace dravna::test {
namespace {

namespace fs = std::filesystem;

// An executable name no other test runs, since the check looks at every
// process: ctest runs each test of this file in its own runner beside the
// others, so the runner's pid keeps one test's game from stopping another's.
const std::string kExe = "SwitchGame27-" + std::to_string(::getpid()) + ".exe";

// A process whose argv[0] is the game's executable, for the running check.
class FakeGameProcess {
public:
    FakeGameProcess() {
        char* argv[] = {const_cast<char*>(kExe.c_str()), const_cast<char*>("300"), nullptr};
        if (posix_spawn(&pid_, "/bin/sleep", nullptr, nullptr, argv, environ) != 0) pid_ = 0;
        // Until exec has happened, the process list shows the test runner's name.
        const std::string cmdline = "/proc/" + std::to_string(pid_) + "/cmdline";
        for (int i = 0; pid_ > 0 && i < 1000 && !readText(cmdline).starts_with(kExe); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~FakeGameProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    FakeGameProcess(const FakeGameProcess&) = delete;
    FakeGameProcess& operator=(const FakeGameProcess&) = delete;
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = 0;
};

class SwitchHarnessTest : public ::testing::Test {
protected:
    SwitchHarnessTest() {
        Game g = widgetGame();
        g.Exe = {};
        g.Exe.add(kExe);
        List<Game> games;
        games.add(std::move(g));
        serveGames(catalogue, encodeJson(games));
        writeText(folder + "/" + kExe, "");
        writeText(temp / "data/Dravna/state.json", R"({"folders":{"g":")" + folder + R"("}})");
        repo.add({"Loader", "Pack", "5.4.0", {}, zipBytes({{"LoaderPack/BepInEx/core/BepInEx.dll", "core"}})});
        repo.add({"Ns", "Lib", "1.0.0", {"Loader-Pack-5.4.0"}, zipBytes({{"plugins/Lib.dll", "lib 1"}})});
        addMod("1.0.0");
    }
    // The mod: a plugin, a file the archive itself ships switched off, a
    // configuration file and a loose patcher file outside its own folder.
    void addMod(const std::string& version) {
        repo.add({"Ns", "Mod", version, {"Loader-Pack-5.4.0", "Ns-Lib-1.0.0"},
                  zipBytes({{"plugins/Mod.dll", "mod " + version},
                            {"plugins/Spare.dll.old", "spare"},
                            {"config/Mod.cfg", "cfg"}})});
    }
    void start() {
        session = std::make_unique<CallSession>(sandboxVariables(temp.path(), catalogue.url(), repo.origin()));
        ASSERT_NE(session->call("Games", "[]").find(R"("result":[)"), std::string::npos);
    }
    // The answer's result or error, as JSON text.
    std::string call(const std::string& method, const std::string& args) {
        const std::string line = session->call(method, args);
        const auto comma = line.find(',');
        return comma == std::string::npos ? line : line.substr(comma + 1, line.size() - comma - 2);
    }
    std::string setEnabled(const std::string& pkg, bool on) {
        return call("SetPackageEnabled", R"(["g",")" + pkg + R"(",)" + (on ? "true" : "false") + "]");
    }
    // The files of a folder under the game folder, sorted, relative to it.
    std::vector<std::string> files(const std::string& under) const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(folder + "/" + under))
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string file(const std::string& rel) const { return readText(folder + "/" + rel); }
    InstalledPkg entry(const std::string& name) { return loadManifest(folder).Packages[name]; }

    TempDir temp;
    std::string folder = temp / "game";
    FakeRepo repo;
    LoopbackServer catalogue;
    std::unique_ptr<CallSession> session;
};

const std::vector<std::string> kOn = {"BepInEx/plugins/Ns-Mod/Mod.dll", "BepInEx/plugins/Ns-Mod/Spare.dll.old"};
const std::vector<std::string> kOff = {"BepInEx/plugins/Ns-Mod/Mod.dll.old", "BepInEx/plugins/Ns-Mod/Spare.dll.old"};

TEST_F(SwitchHarnessTest, OffAndOnRenameExactlyTheListedFilesOnce) {
    start();
    ASSERT_EQ(call("Install", R"(["g","Ns-Mod"])"), R"("result":["Loader-Pack","Ns-Lib","Ns-Mod"])");
    EXPECT_EQ(entry("Ns-Mod").Deps, (List<std::string>{"Loader-Pack", "Ns-Lib"}));
    EXPECT_TRUE(entry("Ns-Lib").Deps == List<std::string>{"Loader-Pack"});
    EXPECT_FALSE(entry("Loader-Pack").Deps.isNull());  // recorded: needs nothing

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(setEnabled("Ns-Mod", false), R"("result":null)");
        EXPECT_EQ(files("BepInEx/plugins/Ns-Mod"), kOff);
    }
    EXPECT_EQ(file("BepInEx/config/Mod.cfg"), "cfg");
    EXPECT_FALSE(entry("Ns-Mod").Enabled);
    EXPECT_TRUE(entry("Ns-Lib").Enabled);
    EXPECT_NE(readText(manifestPath(folder)).find(R"("enabled": false)"), std::string::npos);
    const std::string state = call("GameState", R"(["g"])");
    EXPECT_NE(state.find(R"("disabled":["Ns-Mod"],"deps":{"Loader-Pack":[],"Ns-Lib":["Loader-Pack"],)"
                         R"("Ns-Mod":["Loader-Pack","Ns-Lib"]}})"),
              std::string::npos)
        << state;

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(setEnabled("Ns-Mod", true), R"("result":null)");
        EXPECT_EQ(files("BepInEx/plugins/Ns-Mod"), kOn);
    }
    EXPECT_EQ(file("BepInEx/plugins/Ns-Mod/Mod.dll"), "mod 1.0.0");
    EXPECT_TRUE(entry("Ns-Mod").Enabled);
    EXPECT_NE(call("GameState", R"(["g"])").find(R"("disabled":[],)"), std::string::npos);

    // A file the player deleted is skipped both ways.
    fs::remove(folder + "/BepInEx/plugins/Ns-Mod/Mod.dll");
    EXPECT_EQ(setEnabled("Ns-Mod", false), R"("result":null)");
    EXPECT_EQ(files("BepInEx/plugins/Ns-Mod"), std::vector<std::string>{"BepInEx/plugins/Ns-Mod/Spare.dll.old"});
    EXPECT_EQ(setEnabled("Ns-Mod", true), R"("result":null)");
    EXPECT_EQ(files("BepInEx/plugins/Ns-Mod"), std::vector<std::string>{"BepInEx/plugins/Ns-Mod/Spare.dll.old"});
    EXPECT_EQ(session->finish(), 0);
}

// A "<file>.old" that is already there is not ours to replace: the player's
// own copy, or a file another package ships. Nothing is renamed then.
TEST_F(SwitchHarnessTest, SwitchingOffNeverReplacesAFileAlreadyNamedOld) {
    start();
    ASSERT_EQ(call("Install", R"(["g","Ns-Mod"])"), R"("result":["Loader-Pack","Ns-Lib","Ns-Mod"])");
    writeText(folder + "/BepInEx/plugins/Ns-Mod/Mod.dll.old", "the player's copy");
    const std::string manifest = readText(manifestPath(folder));
    EXPECT_EQ(setEnabled("Ns-Mod", false),
              R"("error":"не удалось выключить мод: уже есть файл BepInEx/plugins/Ns-Mod/Mod.dll.old — уберите его")");
    EXPECT_EQ(file("BepInEx/plugins/Ns-Mod/Mod.dll"), "mod 1.0.0");
    EXPECT_EQ(file("BepInEx/plugins/Ns-Mod/Mod.dll.old"), "the player's copy");
    EXPECT_EQ(readText(manifestPath(folder)), manifest);
    EXPECT_NE(call("GameState", R"(["g"])").find(R"("disabled":[],)"), std::string::npos);

    fs::remove(folder + "/BepInEx/plugins/Ns-Mod/Mod.dll.old");
    EXPECT_EQ(setEnabled("Ns-Mod", false), R"("result":null)");
    EXPECT_EQ(files("BepInEx/plugins/Ns-Mod"), kOff);
}

TEST_F(SwitchHarnessTest, RefusalsLeaveFilesAndManifestAlone) {
    repo.add({"Ns", "Slow", "1.0.0", {}, zipBytes({{"plugins/Slow.dll", "slow"}})});
    start();
    ASSERT_EQ(call("Install", R"(["g","Ns-Mod"])"), R"("result":["Loader-Pack","Ns-Lib","Ns-Mod"])");
    const std::string manifest = readText(manifestPath(folder));

    EXPECT_EQ(setEnabled("ns-mod", false), R"("error":"мод не установлен через Дравну")");
    EXPECT_EQ(setEnabled("Loader-Pack", false),
              R"("error":"Загрузчик модов включается и выключается переключателем «Моды включены»")");
    EXPECT_EQ(call("SetPackageEnabled", R"(["g","Ns-Mod","false"])"),
              R"("error":"неверные аргументы вызова SetPackageEnabled")");
    EXPECT_EQ(call("SetPackageEnabled", R"(["x","Ns-Mod",false])"), R"("error":"игра x не найдена")");
    {
        FakeGameProcess game;
        ASSERT_TRUE(game.started());
        EXPECT_EQ(setEnabled("Ns-Mod", false), R"("error":"закройте Игра перед удалением модов")");
    }

    // An install holds the folder: its manifest is being rewritten.
    repo.serve("Ns-Slow", Serve::Hold);
    session->send(R"({"id":900,"call":"Install","args":["g","Ns-Slow"]})");
    ASSERT_TRUE(repo.waitForRequest("/files/Ns-Slow.zip"));
    EXPECT_EQ(setEnabled("Ns-Mod", false), R"("error":"дождитесь окончания установки в этой игре")");
    EXPECT_EQ(files("BepInEx/plugins/Ns-Mod"), kOn);
    EXPECT_EQ(readText(manifestPath(folder)), manifest);
    repo.release();
    std::optional<std::string> line;
    while ((line = session->nextLine()) && !line->starts_with(R"({"id":900,)")) {}
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, R"({"id":900,"result":["Ns-Slow"]})");
    EXPECT_EQ(setEnabled("Ns-Mod", false), R"("result":null)");
}

TEST_F(SwitchHarnessTest, UpdatesKeepASwitchedOffPackageOffAndAnExplicitInstallSwitchesItOn) {
    start();
    ASSERT_EQ(call("Install", R"(["g","Ns-Mod"])"), R"("result":["Loader-Pack","Ns-Lib","Ns-Mod"])");
    ASSERT_EQ(setEnabled("Ns-Lib", false), R"("result":null)");
    ASSERT_EQ(setEnabled("Ns-Mod", false), R"("result":null)");

    // Ns-Lib comes as a dependency of the explicit Ns-Mod: it stays off.
    repo.add({"Ns", "Lib", "1.1.0", {"Loader-Pack-5.4.0"}, zipBytes({{"plugins/Lib.dll", "lib 2"}, {"plugins/New.dll", "new"}})});
    addMod("1.1.0");
    ASSERT_EQ(call("Install", R"(["g","Ns-Mod"])"), R"("result":["Ns-Lib","Ns-Mod"])");
    EXPECT_EQ(files("BepInEx/plugins/Ns-Lib"),
              (std::vector<std::string>{"BepInEx/plugins/Ns-Lib/Lib.dll.old", "BepInEx/plugins/Ns-Lib/New.dll.old"}));
    EXPECT_EQ(file("BepInEx/plugins/Ns-Lib/Lib.dll.old"), "lib 2");
    EXPECT_FALSE(entry("Ns-Lib").Enabled);
    EXPECT_EQ(entry("Ns-Lib").Version, "1.1.0");
    // Ns-Mod was asked for by name: on again, at the new version.
    EXPECT_EQ(files("BepInEx/plugins/Ns-Mod"), kOn);
    EXPECT_EQ(file("BepInEx/plugins/Ns-Mod/Mod.dll"), "mod 1.1.0");
    EXPECT_TRUE(entry("Ns-Mod").Enabled);

    // Up to date and asked for by name: switched on without a download.
    ASSERT_EQ(call("Install", R"(["g","Ns-Lib"])"), R"("result":[])");
    EXPECT_EQ(files("BepInEx/plugins/Ns-Lib"),
              (std::vector<std::string>{"BepInEx/plugins/Ns-Lib/Lib.dll", "BepInEx/plugins/Ns-Lib/New.dll"}));
    EXPECT_TRUE(entry("Ns-Lib").Enabled);
    EXPECT_TRUE(entry("Ns-Lib").Explicit);
}

TEST_F(SwitchHarnessTest, UninstallOfASwitchedOffPackageLeavesNothing) {
    start();
    ASSERT_EQ(call("Install", R"(["g","Ns-Mod"])"), R"("result":["Loader-Pack","Ns-Lib","Ns-Mod"])");
    writeText(folder + "/BepInEx/plugins/Ns-Mod/user.txt", "mine");
    ASSERT_EQ(setEnabled("Ns-Mod", false), R"("result":null)");
    ASSERT_EQ(setEnabled("Ns-Lib", false), R"("result":null)");
    EXPECT_EQ(call("Uninstall", R"(["g","Ns-Mod"])"), R"("result":null)");
    EXPECT_FALSE(fs::exists(folder + "/BepInEx/plugins/Ns-Mod"));
    EXPECT_EQ(file("BepInEx/config/Mod.cfg"), "cfg");  // configuration survives, as for any removal
    // Ns-Lib's own folder goes whole; its renamed file with it.
    EXPECT_EQ(call("Uninstall", R"(["g","Ns-Lib"])"), R"("result":null)");
    EXPECT_FALSE(fs::exists(folder + "/BepInEx/plugins/Ns-Lib"));
    EXPECT_EQ(loadManifest(folder).Packages.size(), 1u);
}

// Files that lie outside a package folder are deleted one by one: the renamed
// ones too.
TEST_F(SwitchHarnessTest, UninstallDeletesRenamedLooseFiles) {
    writeText(folder + "/BepInEx/plugins/Loose.dll.old", "loose");
    writeText(folder + "/BepInEx/plugins/Keep.dll.old", "the archive's own");
    writeText(folder + "/BepInEx/dravna.json", R"({"packages":{"Ns-Loose":{"version":"1","explicit":true,"enabled":false,
        "files":["BepInEx/plugins/Loose.dll","BepInEx/plugins/Gone.dll"]}}})");
    start();
    EXPECT_EQ(call("Uninstall", R"(["g","Ns-Loose"])"), R"("result":null)");
    EXPECT_EQ(files("BepInEx/plugins"), std::vector<std::string>{"BepInEx/plugins/Keep.dll.old"});
}

// Only listed files are renamed: a listed folder stays where it is (BepInEx
// loads the .dll files in it, which are listed themselves), a path that
// leaves the game folder is never followed, and the manifest is never hidden.
TEST_F(SwitchHarnessTest, FoldersAndPathsOutsideTheGameAreLeftAlone) {
    writeText(folder + "/BepInEx/plugins/P/a.dll", "a");
    writeText(temp / "outside.dll", "outside");
    writeText(folder + "/BepInEx/dravna.json", R"({"packages":{"Ns-P":{"version":"1","enabled":false,
        "files":["BepInEx/plugins/P","BepInEx/plugins/P/a.dll","../outside.dll","BepInEx/./dravna.json"],
        "dirs":["BepInEx/plugins/P"]}}})");
    start();
    EXPECT_NE(call("GameState", R"(["g"])").find(R"("disabled":["Ns-P"])"), std::string::npos);
    EXPECT_EQ(files("BepInEx/plugins"), std::vector<std::string>{"BepInEx/plugins/P/a.dll.old"});
    EXPECT_EQ(readText(temp / "outside.dll"), "outside");
    EXPECT_FALSE(fs::exists(temp / "outside.dll.old"));
    EXPECT_EQ(files("BepInEx"), (std::vector<std::string>{"BepInEx/dravna.json", "BepInEx/plugins/P/a.dll.old"}));
    EXPECT_EQ(setEnabled("Ns-P", true), R"("result":null)");
    EXPECT_EQ(setEnabled("Ns-P", false), R"("result":null)");
    EXPECT_EQ(setEnabled("Ns-P", true), R"("result":null)");
    EXPECT_EQ(files("BepInEx/plugins"), std::vector<std::string>{"BepInEx/plugins/P/a.dll"});
}

// The manifest is saved before the renames: whatever a kill cut short, the
// next load of the manifest finishes, in either direction.
TEST_F(SwitchHarnessTest, TheNextLoadFinishesASwitchAKillCutShort) {
    struct Case {
        bool enabled;
        std::vector<std::string> before, after;
    };
    const std::vector<Case> cases = {
        {false, {"a.dll", "b.dll.old", "c.dll"}, {"a.dll.old", "b.dll.old", "c.dll.old"}},
        {false, {"a.dll.old", "b.dll.old", "c.dll"}, {"a.dll.old", "b.dll.old", "c.dll.old"}},
        {true, {"a.dll", "b.dll.old", "c.dll.old"}, {"a.dll", "b.dll", "c.dll"}},
        {true, {"a.dll", "b.dll", "c.dll.old"}, {"a.dll", "b.dll", "c.dll"}},
    };
    start();
    for (const auto& c : cases) {
        fs::remove_all(folder + "/BepInEx/plugins");
        for (const auto& name : c.before) writeText(folder + "/BepInEx/plugins/P/" + name, name);
        writeText(folder + "/BepInEx/dravna.json",
                  std::string(R"({"packages":{"Ns-P":{"version":"1","enabled":)") + (c.enabled ? "true" : "false") +
                      R"(,"files":["BepInEx/plugins/P/a.dll","BepInEx/plugins/P/b.dll","BepInEx/plugins/P/c.dll"]}}})");
        const std::string state = call("GameState", R"(["g"])");
        EXPECT_NE(state.find(c.enabled ? R"("disabled":[])" : R"("disabled":["Ns-P"])"), std::string::npos);
        std::vector<std::string> expected;
        for (const auto& name : c.after) expected.push_back("BepInEx/plugins/P/" + name);
        EXPECT_EQ(files("BepInEx/plugins"), expected) << (c.enabled ? "on" : "off");
    }
}

// Unused through the recorded deps: chains, a diamond, a package needed only
// by a switched-off mod, and manifests older than the deps field.
TEST_F(SwitchHarnessTest, UnusedAnswersOnlyWhatIsCertainlyUnused) {
    struct Case {
        std::string what, packages, unused;
    };
    // e: explicit, otherwise a dependency; d: its recorded deps (absent: none recorded).
    const std::vector<Case> cases = {
        {"chain, all needed",
         R"("Ns-Mod":{"explicit":true,"deps":["Ns-A"]},"Ns-A":{"deps":["Ns-B"]},"Ns-B":{"deps":[]})", "[]"},
        {"chain after its mod went",
         R"("Ns-A":{"deps":["Ns-B"]},"Ns-B":{"deps":["Loader-Pack"]},"Loader-Pack":{"deps":[]})", R"(["Ns-A","Ns-B"])"},
        {"diamond with one side left",
         R"("Ns-Top":{"explicit":true,"deps":["Ns-L"]},"Ns-L":{"deps":["Ns-Base"]},"Ns-R":{"deps":["Ns-Base"]},)"
         R"("Ns-Base":{"deps":[]})",
         R"(["Ns-R"])"},
        {"needed by a switched-off mod",
         R"("Ns-Off":{"explicit":true,"enabled":false,"deps":["ns-lib"]},"Ns-Lib":{"deps":[]},"Ns-Old":{"deps":[]})",
         R"(["Ns-Old"])"},
        {"an old entry that may need anything",
         R"("Ns-Mod":{"explicit":true},"Ns-A":{"deps":[]})", "[]"},
        {"an old entry nothing needs",
         R"("Ns-Mod":{"explicit":true,"deps":[]},"Ns-Old":{},"Ns-A":{"deps":[]})", R"(["Ns-A","Ns-Old"])"},
    };
    start();
    for (const auto& c : cases) {
        writeText(folder + "/BepInEx/dravna.json", R"({"packages":{)" + c.packages + "}}");
        EXPECT_EQ(call("Unused", R"(["g"])"), R"("result":)" + c.unused) << c.what;
    }
    fs::remove(folder + "/BepInEx/dravna.json");
    EXPECT_EQ(call("Unused", R"(["g"])"), R"("result":[])");
    EXPECT_EQ(call("Unused", R"(["nope"])"), R"("error":"игра nope не найдена")");

    // Recorded by a real install: once the mod is gone, its library is unused.
    ASSERT_EQ(call("Install", R"(["g","Ns-Mod"])"), R"("result":["Loader-Pack","Ns-Lib","Ns-Mod"])");
    EXPECT_EQ(call("Unused", R"(["g"])"), R"("result":[])");
    ASSERT_EQ(call("Uninstall", R"(["g","Ns-Mod"])"), R"("result":null)");
    EXPECT_EQ(call("Unused", R"(["g"])"), R"("result":["Ns-Lib"])");
}

}  // namespace
}  // namespace dravna::test
