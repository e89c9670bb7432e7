/*
 * Tests how a winhttp DLL override is put into a game's Proton prefix registry.
 * withWinhttpOverride is checked on its own against registry texts. The ProtonTest fixture builds
 * a Steam machine with two libraries and three games, then drives GameState, Launch and
 * SetModsEnabled. These checks cover when user.reg under steamapps/compatdata is rewritten and
 * what the proton field reports: first-run without a prefix, ready once the value is in place, and
 * empty when it is absent and may not or cannot be written. Off Windows, helpers cap file sizes to
 * make writes fail and hold a wineserver lock to mimic a running prefix.
 */
#include "discovery/proton.h"

#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#endif

#include "discovery/steam_machine.h"
#include "discovery/steam_tree.h"
#include "support/test_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;
using test::readText;
using test::writeText;

constexpr std::time_t kNow = 1765900000;  // 2025-12-16 15:46:40 UTC

// Turns every LF into CRLF, so each registry case can be run again with Windows line ends.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// The answer as the text it gives, "unchanged", or "error: " and the message.
std::string overridden(const std::string& userReg) {
    // The result is an error, an empty optional when the file already holds the value, or the
    // whole new text. Passing kNow fixes the timestamp: 1765900000 is the number written after the
    // section name in kAppended.
    auto r = withWinhttpOverride(userReg, kNow);
    if (!r) return "error: " + r.error().message();
    return *r ? **r : "unchanged";
}

// kHead is the smallest text carrying the Wine registry header that the function requires.
// kAppended is exactly what gets added when the DllOverrides section is missing, timestamped with
// kNow.
const std::string kHead = "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n";
const std::string kAppended = "\n[Software\\\\Wine\\\\DllOverrides] 1765900000\n#time=1dc6ea32b553000\n"
                              "\"winhttp\"=\"native,builtin\"\n";

// The rows show the rules. Section and value names match in any letter case, and the file's
// spelling is kept. A wrong value of any type, even one continued over lines with a backslash, is
// replaced in place. A missing value goes after the section's last value. A missing section is
// appended at the end, with a line break added if the file lacks one. Line ends follow the file. A
// game's AppDefaults DllOverrides section does not count.
TEST(WinhttpOverride, AddsCorrectsOrKeepsTheValueAndNothingElse) {
    const std::string longFile = test::fixtureText("user.reg");
    const std::string longWanted = test::fixtureText("user.reg.winhttp");
    const std::string section = "[Software\\\\Wine\\\\DllOverrides] 1702688760\n#time=1da2f6c1e9f7b2c\n";
    const std::string desktop = "\n[Control Panel\\\\Desktop] 1702688752\n\"DragFullWindows\"=\"0\"\n";
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"many sections: added after the section's last value", longFile, longWanted},
        {"the same with CRLF line ends", crlf(longFile), crlf(longWanted)},
        {"already right", longWanted, "unchanged"},
        {"already right, CRLF", crlf(longWanted), "unchanged"},
        {"section in other letter case, value written differently",
         test::replacedOnce(test::replacedOnce(longFile, "[Software\\\\Wine\\\\DllOverrides]", "[software\\\\wine\\\\dlloverrides]"),
                  "\"msvcp140\"", "\"WinHTTP\"=\"builtin\"\n\"msvcp140\""),
         test::replacedOnce(test::replacedOnce(longFile, "[Software\\\\Wine\\\\DllOverrides]", "[software\\\\wine\\\\dlloverrides]"),
                  "\"msvcp140\"", "\"WinHTTP\"=\"native,builtin\"\n\"msvcp140\"")},
        {"wrong value corrected in place", kHead + "\n" + section + "\"a\"=\"native\"\n\"winhttp\"=\"n,b\"\n" + desktop,
         kHead + "\n" + section + "\"a\"=\"native\"\n\"winhttp\"=\"native,builtin\"\n" + desktop},
        {"wrong value of another type over two lines", kHead + "\n" + section + "\"winhttp\"=hex:01,02,\\\n  03\n\"z\"=\"\"\n",
         kHead + "\n" + section + "\"winhttp\"=\"native,builtin\"\n\"z\"=\"\"\n"},
        {"empty section last, no line break at the end", kHead + "\n" + section.substr(0, section.size() - 1),
         kHead + "\n" + section + "\"winhttp\"=\"native,builtin\"\n"},
        {"section missing: appended", kHead + desktop, kHead + desktop + kAppended},
        {"section missing, CRLF, no line break at the end", crlf(kHead + desktop).substr(0, crlf(kHead + desktop).size() - 2),
         crlf(kHead + desktop + kAppended)},
        {"a game's own overrides are another section",
         kHead + "\n[Software\\\\Wine\\\\AppDefaults\\\\Game.exe\\\\DllOverrides] 1\n\"winhttp\"=\"native,builtin\"\n",
         kHead + "\n[Software\\\\Wine\\\\AppDefaults\\\\Game.exe\\\\DllOverrides] 1\n\"winhttp\"=\"native,builtin\"\n" +
             kAppended},
        {"no header", longFile.substr(longFile.find('\n') + 1), "error: это не файл реестра Wine"},
        {"empty file", "", "error: это не файл реестра Wine"},
    };
    for (const auto& c : cases) EXPECT_EQ(overridden(c.in), c.out) << c.what;
}

#ifndef _WIN32

// Fails every write past a few bytes, so a file cannot be written even by root.
class FileSizeLimit {
public:
    // Saves the current limit and the SIGXFSZ handler, then ignores SIGXFSZ, so that exceeding the
    // limit fails the write with an error instead of killing the test process. Only the soft limit
    // is lowered.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is restored before the handler, so no oversized write can occur while the signal
    // would be fatal again.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// lc: a Windows game in Steam's main library; two: one in the second library;
// native: a Linux build, no Proton.
const char* kProtonGames =
    R"([{"id":"lc","name":"Lethal Company","steamId":"1966720","steamFolder":"Lethal Company",)"
    R"("exe":["Lethal Company.exe"],"supported":true},)"
    R"({"id":"two","name":"Two","steamId":"1200","steamFolder":"Two","exe":["Two.EXE"],"supported":true},)"
    R"({"id":"native","name":"Native","steamId":"5","steamFolder":"Native","exe":["Native.x86_64"],"supported":true}])";

struct ProtonTest : ::testing::Test, test::SteamMachine {
    std::string second = dir / "games/SteamLibrary";
    std::string lcFolder, twoFolder, nativeFolder;

    ProtonTest() : SteamMachine(kProtonGames) {
        writeText(steam + "/steamapps/libraryfolders.vdf", test::libraryFoldersVdf({steam, second}));
        test::writeAppManifest(steam, "1966720", "4", "Lethal Company");
        lcFolder = test::writeGameFolder(steam, "Lethal Company", {"Lethal Company.exe"});
        test::writeAppManifest(second, "1200", "4", "Two");
        twoFolder = test::writeGameFolder(second, "Two", {"Two.EXE"});
        test::writeAppManifest(steam, "5", "4", "Native");
        nativeFolder = test::writeGameFolder(steam, "Native", {"Native.x86_64"});
        for (const auto& folder : {lcFolder, twoFolder, nativeFolder}) fs::create_directories(folder + "/BepInEx/core");
        EXPECT_TRUE(app->Games());
    }
    // Tests write this file to mark a prefix that Proton has already filled.
    static std::string userReg(const std::string& library, const std::string& id) {
        return library + "/steamapps/compatdata/" + id + "/pfx/user.reg";
    }
    // Keeps only the proton word of GameState, or the error text.
    std::string protonOf(const std::string& id) {
        auto r = app->GameState(id);
        return r ? r->Proton : "error: " + r.error().message();
    }
    std::string launch(const std::string& id) {
        auto r = app->Launch(id);
        return r ? "ok" : r.error().message();
    }
};

// One user.reg in lc's prefix, seen through GameState and then Launch.
TEST_F(ProtonTest, GameStateAndLaunchPutTheOverrideInPlaceWhenTheyMay) {
    const std::string longFile = test::fixtureText("user.reg");
    const std::string longWanted = test::fixtureText("user.reg.winhttp");
    const std::string headless = longFile.substr(longFile.find('\n') + 1);
    const std::string reg = userReg(steam, "1966720");
    const std::string cannot = "не удалось настроить Proton для модов: " + reg;
    // The rows show that GameState writes the override only when BepInEx is installed and the game
    // is not running, and that it reports ready whenever the value is already in place. A running
    // game or a missing BepInEx is no error for Launch, but a failed write is, and then the game
    // is not started.
    struct Case {
        const char* what;
        std::string file;
        bool bepinex, running, writable;
        std::string proton, after, launch;  // GameState's word, the file after it, what Launch answers
    } cases[] = {
        {"value missing", longFile, true, false, true, "ready", longWanted, "ok"},
        {"CRLF", crlf(longFile), true, false, true, "ready", crlf(longWanted), "ok"},
        {"already right", longWanted, true, false, true, "ready", longWanted, "ok"},
        {"already right, no BepInEx", longWanted, false, false, true, "ready", longWanted, "ok"},
        {"no BepInEx: the registry stays as it was", longFile, false, false, true, "", longFile, "ok"},
        {"game running: Wine would undo it", longFile, true, true, true, "", longFile, "ok"},
        {"no header", headless, true, false, true, "", headless, cannot + ": это не файл реестра Wine"},
        {"no header, no BepInEx", headless, false, false, true, "", headless, "ok"},
        {"cannot be written", longFile, true, false, false, "", longFile,
         cannot + ": ошибка файловой системы (код 27)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(reg, c.file);
        // Rows share one game folder and one user.reg, so BepInEx is removed or recreated each
        // time.
        if (!c.bepinex) fs::remove_all(lcFolder + "/BepInEx");
        if (c.bepinex) fs::create_directories(lcFolder + "/BepInEx/core");
        // A process row naming the game's executable makes the game count as running; an empty
        // list means nothing runs.
        machine.processes.list = c.running ? "\"Lethal Company.exe\",\"4242\",\"Console\",\"1\",\"1 024 K\"\n" : "";
        shell.opened.clear();
        {
            std::optional<FileSizeLimit> limit;
            // 64 bytes is less than any file here, so every rewrite fails. The limit is set only
            // after writeText has laid out the row's file, and it ends before the next row.
            if (!c.writable) limit.emplace(64);
            EXPECT_EQ(protonOf("lc"), c.proton);
            EXPECT_EQ(readText(reg), c.after);
            EXPECT_EQ(launch("lc"), c.launch);
        }
        // The Steam URL is opened exactly when Launch answers ok.
        EXPECT_EQ(shell.opened.size(), c.launch == "ok" ? 1u : 0u);
        // Nothing is left beside the file, whatever happened.
        EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(reg).parent_path()), fs::directory_iterator()), 1);
    }
}

// Nothing here creates compatdata. Without a prefix the answer is first-run, Launch still starts
// the game, and SetModsEnabled fails for lack of doorstop_config.ini.
TEST_F(ProtonTest, ProtonMakesThePrefixAndWeNeverDo) {
    EXPECT_EQ(protonOf("lc"), "first-run");
    EXPECT_EQ(launch("lc"), "ok");
    EXPECT_EQ(shell.opened, std::vector<std::string>{"steam://rungameid/1966720"});
    EXPECT_EQ(app->SetModsEnabled("lc", true).error().message(), "BepInEx не установлен");
    EXPECT_FALSE(fs::exists(steam + "/steamapps/compatdata"));
    // A prefix folder that Proton has not filled yet is not one either.
    fs::create_directories(steam + "/steamapps/compatdata/1966720/pfx");
    EXPECT_EQ(protonOf("lc"), "first-run");
    EXPECT_FALSE(fs::exists(userReg(steam, "1966720")));
    // After the first start the next GameState writes the override.
    writeText(userReg(steam, "1966720"), kHead);
    EXPECT_EQ(protonOf("lc"), "ready");
    const std::string written = readText(userReg(steam, "1966720"));
    // Only the start of the section line is compared, so the section's timestamp does not matter
    // here.
    EXPECT_TRUE(written.starts_with(kHead + "\n[Software\\\\Wine\\\\DllOverrides] ")) << written;
    EXPECT_TRUE(written.ends_with("\n\"winhttp\"=\"native,builtin\"\n")) << written;
}

// For two, which lives in the second library, the main library's prefix is used only while the
// second has none. Once both exist, only the second library's file changes.
TEST_F(ProtonTest, ThePrefixIsLookedForInTheGamesLibraryThenInTheMainOne) {
    EXPECT_EQ(protonOf("two"), "first-run");
    writeText(userReg(steam, "1200"), kHead);
    EXPECT_EQ(protonOf("two"), "ready");
    EXPECT_TRUE(readText(userReg(steam, "1200")).ends_with("\"winhttp\"=\"native,builtin\"\n"));
    writeText(userReg(second, "1200"), kHead);
    writeText(userReg(steam, "1200"), kHead);
    EXPECT_EQ(protonOf("two"), "ready");
    EXPECT_TRUE(readText(userReg(second, "1200")).ends_with("\"winhttp\"=\"native,builtin\"\n"));
    EXPECT_EQ(readText(userReg(steam, "1200")), kHead);
}

// A wineserver of the prefix, as Wine makes it: a folder named after the
// prefix's device and inode, and a lock on its "lock" file while it runs.
class FakeWineServer {
public:
    // Names the folder from the prefix's st_dev and st_ino in hex, under tmpRoot/.wine-UID. It
    // creates an empty lock file at once, so the folder exists even while no lock is held.
    FakeWineServer(const std::string& tmpRoot, unsigned uid, const std::string& prefix) {
        struct stat st {};
        EXPECT_EQ(::stat(prefix.c_str(), &st), 0);
        std::ostringstream name;
        name << tmpRoot << "/.wine-" << uid << "/server-" << std::hex << st.st_dev << "-" << st.st_ino;
        folder_ = name.str();
        writeText(folder_ + "/lock", "");
    }
    ~FakeWineServer() { stop(); }
    // Holds the lock through an open file of its own, as another process would.
    void start() {
        // F_OFD_SETLK takes an open-file-description lock, which conflicts with locks taken
        // through any other descriptor, even in the same process. So a check made from this test
        // process still sees a foreign write lock on the first byte.
        fd_ = ::open((folder_ + "/lock").c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_len = 1;
        EXPECT_EQ(::fcntl(fd_, F_OFD_SETLK, &lock), 0);
    }
    void stop() {
        // Closing the descriptor drops the lock; resetting fd_ lets stop run twice, once by hand
        // and once from the destructor.
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    std::string folder_;
    int fd_ = -1;
};

// The held lock decides, not the folder. A leftover folder without a lock does not count, the same
// prefix under another uid does not match, and the game folder is no prefix. While Wine runs,
// ensureProtonOverride writes nothing and answers empty; after stop it writes and answers ready.
TEST_F(ProtonTest, NothingIsWrittenWhileWineRunsInThePrefix) {
    const std::string reg = userReg(steam, "1966720");
    const std::string prefix = fs::path(reg).parent_path().string();
    writeText(reg, kHead);
    // wineRunsIn looks for server folders under this root and uid, and the fake server is built
    // with the same two values.
    const WineServers wine{dir / "tmp-root", 1000};
    const auto games = app->Games();
    const Game lc = *std::find_if(games->begin(), games->end(), [](const Game& g) { return g.ID == "lc"; });
    FakeWineServer server(wine.tmpRoot, wine.uid, prefix);
    EXPECT_FALSE(wineRunsIn(prefix, wine));  // a folder left by a server that ended
    server.start();
    EXPECT_TRUE(wineRunsIn(prefix, wine));
    EXPECT_FALSE(wineRunsIn(prefix, WineServers{wine.tmpRoot, 1001}));
    EXPECT_FALSE(wineRunsIn(lcFolder, wine));
    EXPECT_EQ(ensureProtonOverride(machine.platform(), lc, lcFolder, wine).value_or("error"), "");
    EXPECT_EQ(readText(reg), kHead);
    server.stop();
    EXPECT_EQ(ensureProtonOverride(machine.platform(), lc, lcFolder, wine).value_or("error"), "ready");
    EXPECT_TRUE(readText(reg).ends_with("\"winhttp\"=\"native,builtin\"\n"));
}

// The catalogue's Steam id becomes part of a path: only digits name an app.
TEST_F(ProtonTest, ASteamIdThatIsNoNumberHasNoPrefix) {
    writeText(userReg(steam, "1966720"), kHead);
    writeText(steam + "/steamapps/compatdata/x/pfx/user.reg", kHead);
    const auto games = app->Games();
    Game lc = *std::find_if(games->begin(), games->end(), [](const Game& g) { return g.ID == "lc"; });
    // Each id either climbs out of its compatdata entry or is not all digits. The files for
    // 1966720 and x exist, so a path that escaped would find one. Each id must get no user.reg
    // path and no write.
    for (const std::string id : {"../compatdata/1966720", "1966720/../x", "", "12a", "-1"}) {
        lc.SteamID = id;
        EXPECT_EQ(protonUserReg(machine.platform(), lc, lcFolder), "") << id;
        EXPECT_EQ(ensureProtonOverride(machine.platform(), lc, lcFolder).value_or("error"), "") << id;
    }
    EXPECT_EQ(readText(userReg(steam, "1966720")), kHead);
}

// native is left alone even though its prefix holds a user.reg. lc with a folder picked outside
// every Steam library gets no prefix either, and Launch still succeeds.
TEST_F(ProtonTest, GamesThatDoNotRunUnderProtonAreLeftAlone) {
    writeText(userReg(steam, "5"), kHead);
    EXPECT_EQ(protonOf("native"), "");
    // A folder picked outside every Steam library: no prefix to speak of.
    const std::string picked = dir / "Games/Lethal Company";
    writeText(picked + "/Lethal Company.exe", "MZ");
    fs::create_directories(picked + "/BepInEx/core");
    shell.folderAnswers.push_back(picked);
    ASSERT_TRUE(app->ChooseFolder("lc"));
    writeText(userReg(steam, "1966720"), kHead);
    EXPECT_EQ(protonOf("lc"), "");
    EXPECT_EQ(launch("lc"), "ok");
    EXPECT_EQ(readText(userReg(steam, "5")), kHead);
    EXPECT_EQ(readText(userReg(steam, "1966720")), kHead);
}

// Switching mods off never touches user.reg, switching on writes the override, and a later switch
// off keeps it.
TEST_F(ProtonTest, SwitchingModsOnSetsTheOverrideAndSwitchingOffLeavesIt) {
    const std::string reg = userReg(steam, "1966720");
    writeText(lcFolder + "/doorstop_config.ini", "[General]\nenabled = true\n");
    writeText(reg, kHead);
    ASSERT_TRUE(app->SetModsEnabled("lc", false));
    EXPECT_EQ(readText(reg), kHead);
    ASSERT_TRUE(app->SetModsEnabled("lc", true));
    EXPECT_TRUE(readText(reg).ends_with("\"winhttp\"=\"native,builtin\"\n"));
    ASSERT_TRUE(app->SetModsEnabled("lc", false));
    EXPECT_TRUE(readText(reg).ends_with("\"winhttp\"=\"native,builtin\"\n"));
    // Switched on, whatever Proton says: its problem comes beside that.
    writeText(reg, "broken");
    ASSERT_TRUE(app->SetModsEnabled("lc", false));
    // With a broken user.reg the switch still succeeds and returns one message joining the mods
    // result and the Proton error, while the settings file is switched regardless.
    const auto on = app->SetModsEnabled("lc", true);
    ASSERT_TRUE(on) << on.error().message();
    EXPECT_EQ(*on, "моды включены, но не удалось настроить Proton для модов: " + reg + ": это не файл реестра Wine");
    EXPECT_EQ(readText(lcFolder + "/doorstop_config.ini"), "[General]\nenabled = true\n");
    // Switching off answers with an empty text, so no Proton message is added on the way off.
    EXPECT_EQ(app->SetModsEnabled("lc", false).value_or("error"), "");
}

#else

// On Windows, ensureProtonOverride answers empty for this game, given an empty Platform and a
// Windows path.
TEST(ProtonOnWindows, GamesRunNatively) {
    Game g;
    g.SteamID = "1";
    g.Exe.add("Game.exe");
    EXPECT_EQ(*ensureProtonOverride(Platform{}, g, "C:\\Steam\\steamapps\\common\\Game"), "");
}

#endif

}  // namespace
}  // namespace dravna
