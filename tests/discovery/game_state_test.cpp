/*
 * Tests the app's per-game queries and actions (GameState, ChooseFolder, FoundGames,
 * SetModsEnabled, Launch and OpenFolder) against a Steam machine built in a temporary folder. The
 * GameStateTest fixture writes Steam app manifests and game folders for lc and Resonite. Most
 * tests call loadCatalogue first, because ids are only looked up in a loaded catalogue. Results
 * are checked in two places: the JSON that GameState returns, and state.json in the data folder,
 * which holds the last game asked about and the folders the user picked. The shell member queues
 * folder-picker answers and records picker titles and opened URLs; the machine member records
 * started processes.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <httplib.h>

#include "application/app.h"
#include "base/files.h"
#include "base/manifest.h"
#include "discovery/steam_machine.h"
#include "discovery/steam_tree.h"
#include "platform/registry.h"
#include "support/test_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;
using test::readText;
using test::writeText;

// lc: in Steam; rs: in Steam but not supported; two: not in Steam, two
// executables; any: no executables; nosteam: no Steam id.
const char* kStateGames =
    R"([{"id":"lc","name":"Lethal Company","steamId":"1966720","steamFolder":"Lethal Company",)"
    R"("exe":["Lethal Company.exe"],"supported":true},)"
    R"({"id":"rs","name":"Resonite","steamId":"2519830","exe":["Resonite.exe"],"supported":false},)"
    R"({"id":"two","name":"Two","steamId":"1","exe":["A.exe","B.exe"],"supported":true},)"
    R"({"id":"any","name":"Any","steamId":"2","supported":true},)"
    R"({"id":"nosteam","name":"No Steam","exe":["N.exe"],"supported":true}])";

// lc is a Windows game in Steam that has never run: on Linux, Proton has no prefix for it yet.
#ifdef _WIN32
const std::string kLcProton = R"("")";
#else
// This value is spliced into the expected GameState JSON, so it carries its own quotes; on Windows
// the proton field is an empty string.
const std::string kLcProton = R"("first-run")";
#endif

// SteamMachine is built from kStateGames before the constructor body runs, so steam, dir and app
// already exist when the manifests are written. Only lc and rs get a manifest and a folder, so
// two, any and nosteam are found nowhere in Steam.
struct GameStateTest : ::testing::Test, test::SteamMachine {
    std::string lcFolder;

    GameStateTest() : SteamMachine(kStateGames) {
        test::writeAppManifest(steam, "1966720", "4", "Lethal Company");
        // The returned path is kept so tests can place files inside the folder and compare it with
        // GameState's path field.
        lcFolder = test::writeGameFolder(steam, "Lethal Company", {"Lethal Company.exe"});
        test::writeAppManifest(steam, "2519830", "4", "Resonite");
        test::writeGameFolder(steam, "Resonite", {});
    }
    // ASSERT_TRUE needs a function returning void, which is why the load sits in this helper; a
    // failed assertion returns only from the helper, not from the calling test.
    void loadCatalogue() { ASSERT_TRUE(app->Games()); }
    std::string stateFile() { return readText(dir / "data/Dravna/state.json"); }
    // EXPECT_TRUE is used because ASSERT cannot appear in a function that returns a value; on
    // failure the test is marked failed and the State holds whatever decodeJson left in it.
    State savedState() {
        State s;
        EXPECT_TRUE(decodeJson(stateFile(), s));
        return s;
    }
    // Folds both outcomes into one string, either the encoded state or "error: " plus the message,
    // so tests can compare whole answers with EXPECT_EQ.
    std::string stateOf(const std::string& id) {
        auto r = app->GameState(id);
        return r ? encodeJson(*r) : "error: " + r.error().message();
    }
};

// Before the catalogue loads even a real id is unknown, and ids are matched case-sensitively, so
// LC is not lc. None of these failing calls writes state.json or opens a folder picker.
TEST_F(GameStateTest, UnknownIdsFailAndChangeNothing) {
    EXPECT_EQ(stateOf("lc"), "error: игра lc не найдена");  // catalogue not loaded yet
    loadCatalogue();
    EXPECT_EQ(stateOf("LC"), "error: игра LC не найдена");
    EXPECT_FALSE(fs::exists(dir / "data/Dravna/state.json"));
    EXPECT_EQ(app->ChooseFolder("LC").error().message(), "игра LC не найдена");
    EXPECT_EQ(app->SetModsEnabled("x", true).error().message(), "игра x не найдена");
    EXPECT_EQ(app->Launch("x").error().message(), "игра x не найдена");
    EXPECT_EQ(app->OpenFolder("x").error().message(), "игра x не найдена");
    EXPECT_TRUE(shell.folderTitles.empty());
}

// A supported game with no Steam folder and no pick still answers, with an empty path, maps and
// lists. Asking about it sets LastGame both in state.json and in Info, so GameState saves state as
// a side effect.
TEST_F(GameStateTest, AGameNowhereHasEmptyMapsAndIsRemembered) {
    loadCatalogue();
    EXPECT_EQ(stateOf("two"),
              R"({"path":"","found":false,"manual":false,"bepinex":false,"modsEnabled":false,"installed":{},"explicit":{},"proton":"",)"
              R"("disabled":[],"deps":{}})");
    EXPECT_EQ(savedState().LastGame, "two");
    EXPECT_EQ(app->Info().LastGame, "two");
}

// Builds a BepInEx install by hand: the core folder, a doorstop_config.ini with enabled = false,
// and a manifest in which Author-Mod is explicit, disabled and depends on the BepInEx pack.
TEST_F(GameStateTest, ASteamFolderWithBepInExAndAManifest) {
    loadCatalogue();
    fs::create_directories(lcFolder + "/BepInEx/core");
    writeText(lcFolder + "/doorstop_config.ini", "[General]\nenabled = false\n");
    Manifest m;
    m.Packages["BepInEx-BepInExPack"].Version = "5.4.2100";
    m.Packages["Author-Mod"].Version = "1.2.0";
    m.Packages["Author-Mod"].Explicit = true;
    m.Packages["Author-Mod"].Enabled = false;
    m.Packages["Author-Mod"].Deps.add("BepInEx-BepInExPack");
    ASSERT_TRUE(saveManifest(lcFolder, m));
    // The expected JSON shows how the manifest maps onto the answer. installed maps each name to
    // its version. explicit lists every package, and the pack is false because it was never
    // marked. disabled lists the packages whose Enabled is false. deps gives null for a package
    // with no dependencies.
    EXPECT_EQ(stateOf("lc"), R"({"path":)" + encodeJson(lcFolder) +
                                 R"(,"found":true,"manual":false,"bepinex":true,"modsEnabled":false,)"
                                 R"("installed":{"Author-Mod":"1.2.0","BepInEx-BepInExPack":"5.4.2100"},)"
                                 R"("explicit":{"Author-Mod":true,"BepInEx-BepInExPack":false},"proton":)" + kLcProton +
                                 R"(,"disabled":["Author-Mod"],"deps":{"Author-Mod":["BepInEx-BepInExPack"],)"
                                 R"("BepInEx-BepInExPack":null}})");
    // Only the doorstop setting changed, so modsEnabled turning true shows the file is read again
    // on each GameState call.
    writeText(lcFolder + "/doorstop_config.ini", "[General]\nenabled = true\n");
    EXPECT_NE(stateOf("lc").find(R"("bepinex":true,"modsEnabled":true)"), std::string::npos);
    // Without "core" the loader is not there, whatever its settings say; the
    // manifest is still read. An unsupported game still answers and is remembered.
    fs::remove_all(lcFolder + "/BepInEx/core");
    EXPECT_NE(stateOf("lc").find(R"("bepinex":false,"modsEnabled":false,"installed":{"Author-Mod")"), std::string::npos);
    // rs is unsupported but is still found through its Steam manifest, and asking about it moves
    // LastGame from lc to rs.
    EXPECT_NE(stateOf("rs").find(R"("found":true)"), std::string::npos);
    EXPECT_EQ(savedState().LastGame, "rs");
}

// A picked folder overrides the Steam folder and marks the answer manual, but only while the
// folder exists. After a rename, GameState falls back to the Steam folder and reports manual
// false, yet state.json still keeps the pick, so moving the folder back restores it.
TEST_F(GameStateTest, ASavedPickWinsWhileItsFolderExists) {
    loadCatalogue();
    const std::string picked = dir / "picked/LC";
    writeText(picked + "/Lethal Company.exe", "MZ");
    // The picker's answer ends in a slash; ChooseFolder returns and stores it as given, and the
    // later comparisons depend on that exact text.
    shell.folderAnswers.push_back(picked + "/");
    ASSERT_EQ(*app->ChooseFolder("lc"), picked + "/");  // as the picker gave it
    EXPECT_EQ(savedState().Folders.at("lc"), picked + "/");
    EXPECT_NE(stateOf("lc").find(R"("path":)" + encodeJson(picked + "/") + R"(,"found":true,"manual":true)"), std::string::npos);
    fs::rename(picked, dir / "picked/moved");
    EXPECT_NE(stateOf("lc").find(R"("path":)" + encodeJson(lcFolder) + R"(,"found":true,"manual":false)"), std::string::npos);
    EXPECT_EQ(savedState().Folders.at("lc"), picked + "/");
    fs::rename(dir / "picked/moved", picked);
    EXPECT_NE(stateOf("lc").find(R"("manual":true)"), std::string::npos);
}

// Picker answers are used in order. An empty answer is a cancel and returns an empty string. A
// picker error is passed through. A folder holding none of the listed executables is rejected with
// a message naming them. Each call records a title with the game's name, and the fourth queued
// answer is left for the any call further down.
TEST_F(GameStateTest, ChooseFolderChecksTheExecutables) {
    loadCatalogue();
    const std::string empty = dir / "empty";
    fs::create_directories(empty);
    shell.folderAnswers.push_back(std::string());
    shell.folderAnswers.push_back(std::unexpected(Error::msg("диалог не открылся")));
    shell.folderAnswers.push_back(empty);
    shell.folderAnswers.push_back(empty);
    EXPECT_EQ(*app->ChooseFolder("lc"), "");
    EXPECT_EQ(app->ChooseFolder("lc").error().message(), "диалог не открылся");
    EXPECT_EQ(app->ChooseFolder("two").error().message(),
              "в этой папке нет A.exe или B.exe — выберите папку, где лежит игра");
    EXPECT_EQ(shell.folderTitles,
              (std::vector<std::string>{"Папка с игрой Lethal Company", "Папка с игрой Lethal Company", "Папка с игрой Two"}));
    EXPECT_FALSE(fs::exists(dir / "data/Dravna/state.json"));
    // A game without executables takes any folder.
    EXPECT_EQ(*app->ChooseFolder("any"), empty);
    // Only the accepted pick is stored, keyed by game id; the cancelled and rejected picks left no
    // trace.
    EXPECT_EQ(savedState().Folders, (std::map<std::string, std::string>{{"any", empty}}));
}

// FoundGames is empty before the catalogue loads. After that it lists supported games that have a
// folder, from Steam or from a pick. The disk is checked again on each call, so removing the Steam
// tree and the picked folder empties the list.
TEST_F(GameStateTest, FoundGamesListsSupportedGamesWithAFolder) {
    EXPECT_EQ(app->FoundGames(), std::vector<std::string>{});
    loadCatalogue();
    EXPECT_EQ(app->FoundGames(), std::vector<std::string>{"lc"});  // rs is found but not supported
    writeText(dir / "n/N.exe", "MZ");
    shell.folderAnswers.push_back(dir / "n");
    ASSERT_TRUE(app->ChooseFolder("nosteam"));
    EXPECT_EQ(app->FoundGames(), (std::vector<std::string>{"lc", "nosteam"}));
    fs::remove_all(steam);
    fs::remove_all(dir / "n");
    EXPECT_EQ(app->FoundGames(), std::vector<std::string>{});
}

// The folder check comes first, then the settings file. lc has no BepInEx/core folder here, yet
// the switch succeeds once doorstop_config.ini exists, and only the value changes while the CRLF
// line end survives.
TEST_F(GameStateTest, SwitchingModsNeedsAFolderAndTheSettingsFile) {
    loadCatalogue();
    EXPECT_EQ(app->SetModsEnabled("two", true).error().message(), "папка игры не найдена");
    EXPECT_EQ(app->SetModsEnabled("lc", false).error().message(), "BepInEx не установлен");
    writeText(lcFolder + "/doorstop_config.ini", "enabled=true\r\n");
    ASSERT_TRUE(app->SetModsEnabled("lc", false));
    EXPECT_EQ(readText(lcFolder + "/doorstop_config.ini"), "enabled=false\r\n");
}

TEST_F(GameStateTest, LaunchGoesThroughSteamAndOpenFolderThroughTheFileManager) {
    loadCatalogue();
    EXPECT_EQ(app->Launch("nosteam").error().message(), "запустите игру вручную");
    ASSERT_TRUE(app->Launch("two"));  // no folder needed
    ASSERT_TRUE(app->Launch("lc"));
    EXPECT_EQ(shell.opened, (std::vector<std::string>{"steam://rungameid/1", "steam://rungameid/1966720"}));
    EXPECT_EQ(app->OpenFolder("two").error().message(), "папка игры не найдена");
    EXPECT_TRUE(machine.processes.started.empty());
    ASSERT_TRUE(app->OpenFolder("lc"));
    EXPECT_EQ(machine.processes.started, (std::vector<std::vector<std::string>>{{"file-manager", lcFolder}}));
}

}  // namespace
}  // namespace dravna
