// Configs, Config and SetConfig on a game folder: the listing, and every way
// SetConfig refuses, each leaving the file byte for byte.

#include <gtest/gtest.h>

#include <filesystem>

#include "application/api.h"
#include "application/app.h"
#include "bepinex/configs.h"
#include "support/test_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;

// False where the system makes no links (Wine without its symlink support).
bool link(const fs::path& target, const fs::path& at) {
    // The error_code overloads report failure through ec instead of throwing, so a system without
    // link support yields false. A folder target takes create_directory_symlink because some
    // systems make directory links differently from file links.
    std::error_code ec;
    if (fs::is_directory(target)) fs::create_directory_symlink(target, at, ec);
    else fs::create_symlink(target, at, ec);
    return !ec;
}

// Each test gets a fresh temporary tree. It holds one supported game "g" served by a loopback
// catalogue, a saved state that maps "g" to temp/game, and the sample config copied into
// BepInEx/config/Aurora.cfg.
class ConfigsApi : public ::testing::Test {
protected:
    void SetUp() override {
        Game g;
        g.ID = "g";
        g.Name = "Игра";
        g.Supported = true;
        g.Exe.add("Game.exe");
        List<Game> games;
        games.add(g);
        // The catalogue must be serving before startup, since DRAVNA_API, set below, points the
        // app at its URL.
        test::serveGames(catalogue, encodeJson(games));
        machine.useFolders(temp);
        fs::create_directories(machine.environment.temp);
        machine.environment.vars = {{"DRAVNA_API", catalogue.url()}};
        State state;
        state.Folders = {{"g", game}};
        // The state file is written before app.startup, and the check that follows expects the
        // game list to come through after it.
        test::writeText(temp / "data/Dravna/state.json", encodeJson(state));
        app.startup(&shell);
        // ASSERT in SetUp ends the test at once, so no test body runs against an app without its
        // game list.
        ASSERT_TRUE(app.Games());
        test::writeText(cfg, test::fixtureText("bepinex/sample.cfg"));
    }

    // Reads a config through app.Config. A failure is recorded without stopping the test, and an
    // empty ConfigDocument comes back, whose Modified stamp is empty. Every SetConfig below passes
    // back a stamp taken from here.
    ConfigDocument open(const std::string& rel = "BepInEx/config/Aurora.cfg") {
        auto doc = app.Config("g", rel);
        EXPECT_TRUE(doc) << doc.error().message();
        return doc ? *doc : ConfigDocument{};
    }

    // Members are built in declaration order, so temp must come before game and cfg, which are
    // derived from it. machine must come before app, which is constructed from machine.platform().
    test::TempDir temp;
    std::string game = temp / "game";
    std::string cfg = temp / "game/BepInEx/config/Aurora.cfg";
    test::LoopbackServer catalogue;
    test::FakeMachine machine;
    test::RecordingShell shell;
    App app{machine.platform()};
};

// Four entries are expected. notes.txt is dropped for not being .cfg, Linked.cfg for leading
// outside the game, and sub/Zeta.cfg is kept from a subfolder. BepInEx.cfg comes first, then the
// rest by path.
TEST_F(ConfigsApi, ListsEveryConfigWithItsPackage) {
    test::writeText(temp / "game/BepInEx/config/BepInEx.cfg", "[Logging.Disk]\nWriteUnityLog = false\n");
    test::writeText(temp / "game/BepInEx/config/sub/Zeta.cfg", "## Settings file was created by plugin Zeta v2.0\n");
    test::writeText(temp / "game/BepInEx/config/notes.txt", "x");
    // Neither the file's name nor the plugin's is the package's: only the GUID's last part.
    test::writeText(temp / "game/BepInEx/config/radar_settings.cfg",
                    "## Settings file was created by plugin Radar Plus v3.1\n## Plugin GUID: com.kovrik.radar\n");
    test::writeText(temp / "outside.cfg", "[A]\nX = 1\n");
    (void)link(temp / "outside.cfg", temp / "game/BepInEx/config/Linked.cfg");  // never listed
    Manifest manifest;
    // BepInEx.cfg is tied to its package only through the manifest's file list. The other three
    // packages carry just a version, so they must be found by plugin name or GUID.
    manifest.Packages["BepInEx-BepInExPack"].Files.add("BepInEx/config/BepInEx.cfg");
    manifest.Packages["Kovrik-AuroraTweaks"].Version = "1.4.2";
    manifest.Packages["Someone-Zeta"].Version = "2.0.0";
    manifest.Packages["Kovrik-Radar"].Version = "3.1.0";
    test::writeText(temp / "game/BepInEx/dravna.json", encodeJson(manifest));

    auto list = app.Configs("g");
    ASSERT_TRUE(list) << list.error().message();
    ASSERT_EQ(list->size(), 4u);
    EXPECT_EQ((*list)[0].Path, "BepInEx/config/BepInEx.cfg");
    EXPECT_EQ((*list)[0].Title, "Настройки BepInEx");
    EXPECT_EQ((*list)[0].Package, "BepInEx-BepInExPack");
    EXPECT_EQ((*list)[1].Path, "BepInEx/config/Aurora.cfg");
    EXPECT_EQ((*list)[1].Title, "Aurora Tweaks");
    EXPECT_EQ((*list)[1].Version, "1.4.2");
    EXPECT_EQ((*list)[1].Guid, "com.example.auroratweaks");
    EXPECT_EQ((*list)[1].Package, "Kovrik-AuroraTweaks");  // by the plugin's name
    EXPECT_EQ((*list)[2].Path, "BepInEx/config/radar_settings.cfg");
    EXPECT_EQ((*list)[2].Guid, "com.kovrik.radar");
    EXPECT_EQ((*list)[2].Package, "Kovrik-Radar");  // by the GUID
    EXPECT_EQ((*list)[3].Path, "BepInEx/config/sub/Zeta.cfg");
    EXPECT_EQ((*list)[3].Package, "Someone-Zeta");
}

// The call goes through invoke with JSON arguments in order: game id, path, an array of
// section/key/value changes, and the stamp from open().
TEST_F(ConfigsApi, ChangesGoThroughTheMethodTable) {
    const ConfigDocument doc = open();
    const std::string args = R"(["g", "BepInEx/config/Aurora.cfg", [{"section":"General","key":"Enabled","value":"false"},)"
                             R"({"section":"Audio","key":"Effects Volume","value":"0.5"}], ")" + doc.Modified + R"("])";
    auto result = invoke(app, "SetConfig", *json::parse(args));
    ASSERT_TRUE(result) << result.error().message();
    std::string expected = test::fixtureText("bepinex/sample.cfg");
    // 14 is the length of "Enabled = true" and 21 of "Effects Volume = 0.65". Only those two
    // values change, and every other byte of the fixture, line endings included, must come back
    // unchanged.
    expected.replace(expected.find("Enabled = true"), 14, "Enabled = false");
    expected.replace(expected.find("Effects Volume = 0.65"), 21, "Effects Volume = 0.5");
    EXPECT_TRUE(test::readText(cfg) == expected);
    // The reply carries the stamp of the file as written, so the caller can save again without
    // reopening.
    EXPECT_NE(result->find(R"("modified":")" + configModified(cfg)), std::string::npos);
}

TEST_F(ConfigsApi, SetConfigRefusals) {
    fs::create_directories(temp / "elsewhere");
    test::writeText(temp / "elsewhere/Other.cfg", "[A]\nX = 1\n");
    test::writeText(temp / "game/BepInEx/Top.cfg", "[A]\nX = 1\n");
    // Both links must succeed. Otherwise the two cases marked viaLink are skipped in the loop, and
    // the rest still run.
    const bool links = link(temp / "elsewhere/Other.cfg", temp / "game/BepInEx/config/Out.cfg") &&
                       link(temp / "elsewhere", temp / "game/BepInEx/config/dir");
    // The text file holds valid config content, so its refusal can come only from its extension.
    test::writeText(temp / "game/BepInEx/config/readme.txt", "[A]\nX = 1\n");
    // One stamp, valid for Aurora.cfg, is shared by every case, so no refusal below can be put
    // down to a stale file.
    const std::string modified = open().Modified;

    struct Case {
        const char* name;
        std::string path;
        std::vector<ConfigChange> changes;
        std::string message;
        bool viaLink = false;
    };
    const std::string badPath = "неверный путь к настройкам";
    const std::vector<Case> cases{
        {"wrong Boolean", "BepInEx/config/Aurora.cfg", {{"General", "Enabled", "yes"}},
         "настройка «Enabled» (раздел «General»): допустимо true или false"},
        {"out of range", "BepInEx/config/Aurora.cfg", {{"Camera", "Field Of View", "120"}},
         "настройка «Field Of View» (раздел «Camera»): нужно целое число от 60 до 110"},
        {"not in the list", "BepInEx/config/Aurora.cfg", {{"General", "Start Weather", "Fog"}},
         "настройка «Start Weather» (раздел «General»): допустимые значения: Clear, Rain, Snow, Storm, Random"},
        {"a wrong one among right ones", "BepInEx/config/Aurora.cfg",
         {{"General", "Enabled", "false"}, {"Audio", "Effects Volume", "0,5"}},
         "настройка «Effects Volume» (раздел «Audio»): нужно число с точкой, например 0.5, от 0 до 1"},
        {"a line break", "BepInEx/config/Aurora.cfg", {{"Experimental", "Legacy Shadows", "true\n[General]"}},
         "настройка «Legacy Shadows» (раздел «Experimental»): значение должно быть одной строкой без управляющих символов"},
        {"no such key", "BepInEx/config/Aurora.cfg", {{"General", "Nope", "1"}},
         "настройки «Nope» нет в файле — откройте его заново"},
        {"..", "BepInEx/config/../Top.cfg", {{"A", "X", "2"}}, badPath},
        {".. far out", "BepInEx/config/../../../elsewhere/Other.cfg", {{"A", "X", "2"}}, badPath},
        {"absolute", temp / "elsewhere/Other.cfg", {{"A", "X", "2"}}, badPath},
        {"drive letter", "C:/BepInEx/config/Aurora.cfg", {{"A", "X", "2"}}, badPath},
        {"backslashes", "BepInEx\\config\\Aurora.cfg", {{"A", "X", "2"}}, badPath},
        {"outside BepInEx/config", "BepInEx/Top.cfg", {{"A", "X", "2"}}, badPath},
        {"a file link leading out", "BepInEx/config/Out.cfg", {{"A", "X", "2"}}, badPath, true},
        {"a folder link leading out", "BepInEx/config/dir/Other.cfg", {{"A", "X", "2"}}, badPath, true},
        {"not a .cfg", "BepInEx/config/readme.txt", {{"A", "X", "2"}}, badPath},
    };
    // Every case is checked against this snapshot. Even the batch with one good change and one bad
    // value must write nothing.
    const std::string before = test::readText(cfg);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.viaLink && !links) continue;
        auto r = app.SetConfig("g", c.path, c.changes, modified);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), c.message);
        EXPECT_TRUE(test::readText(cfg) == before);
        // The files that the escaping paths point at must stay untouched too.
        EXPECT_EQ(test::readText(temp / "elsewhere/Other.cfg"), "[A]\nX = 1\n");
        EXPECT_EQ(test::readText(temp / "game/BepInEx/Top.cfg"), "[A]\nX = 1\n");
    }
    // Reading through Config refuses the same paths outside BepInEx/config, with the same message.
    for (const auto& path : {"BepInEx/config/../Top.cfg", "BepInEx/Top.cfg"}) {
        auto r = app.Config("g", path);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), badPath);
    }
}

TEST_F(ConfigsApi, RefusedWhileTheGameRuns) {
    const std::string modified = open().Modified;
    // The fake process list is one CSV row naming "game.exe" in lower case while the catalogue
    // lists "Game.exe", so the running check must match regardless of case.
    machine.processes.list = R"("game.exe","1234","Console","1","100 K")";
    auto r = app.SetConfig("g", "BepInEx/config/Aurora.cfg", {{"General", "Enabled", "false"}}, modified);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "закройте игру, чтобы изменить настройки");
    EXPECT_TRUE(test::readText(cfg) == test::fixtureText("bepinex/sample.cfg"));
    // With the list cleared, the same stamp is accepted, so the refusal neither wrote nor spoiled
    // it.
    machine.processes.list = "";
    EXPECT_TRUE(app.SetConfig("g", "BepInEx/config/Aurora.cfg", {{"General", "Enabled", "false"}}, modified));
}

TEST_F(ConfigsApi, RefusedWhenTheFileChangedSinceItWasRead) {
    const std::string modified = open().Modified;
    // BepInEx rewrote it meanwhile: an hour later by the clock of the file.
    const std::string rewritten = test::fixtureText("bepinex/sample.cfg") + "\r\n[Late]\r\nNew = 1\r\n";
    test::writeText(cfg, rewritten);
    // Moving the write time an hour ahead makes it differ from the time open() saw, however
    // quickly the rewrite followed.
    test::setWriteTime(cfg, fs::last_write_time(cfg) + std::chrono::hours(1));
    auto r = app.SetConfig("g", "BepInEx/config/Aurora.cfg", {{"General", "Enabled", "false"}}, modified);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "файл настроек изменился — откройте его заново");
    EXPECT_TRUE(test::readText(cfg) == rewritten);
    // A fresh open() gives the current stamp, and the change then lands on the rewritten file.
    auto fresh = app.SetConfig("g", "BepInEx/config/Aurora.cfg", {{"General", "Enabled", "false"}}, open().Modified);
    ASSERT_TRUE(fresh) << fresh.error().message();
    EXPECT_NE(test::readText(cfg).find("Enabled = false"), std::string::npos);
}

}  // namespace
}  // namespace dravna
