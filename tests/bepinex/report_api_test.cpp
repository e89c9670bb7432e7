// GameReport on a game folder: the log, the manifest, the configs, the
// running check, what was seen before, and nothing private in the answer.

#include <filesystem>

#include <gtest/gtest.h>

#include "application/app.h"
#include "base/json.h"
#include "discovery/steam_machine.h"
#include "discovery/steam_tree.h"
#include "base/manifest.h"
#include "support/test_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;
using test::writeText;

// The first game has a Steam id and folder, so it is found in the fake Steam library. The second
// has no steamFolder, and its report fails with the folder-not-found error.
const char* kGames =
    R"([{"id":"lc","name":"Lethal Company","steamId":"1966720","steamFolder":"Lethal Company",)"
    R"("exe":["Lethal Company.exe"],"supported":true},)"
    R"({"id":"gone","name":"Gone","steamId":"5","exe":["Gone.exe"],"supported":true}])";

// The fixture builds a fake Steam machine from the two-game catalogue. It writes an app manifest
// and a game folder holding the exe, and sets USER so that account name counts as private.
struct ReportTest : ::testing::Test, test::SteamMachine {
    std::string folder;
    ReportTest() : SteamMachine(kGames) {
        test::writeAppManifest(steam, "1966720", "4", "Lethal Company");
        folder = test::writeGameFolder(steam, "Lethal Company", {"Lethal Company.exe"});
        machine.environment.vars["USER"] = "ivan";
        // Games must load the catalogue before GameReport can look an id up. An id is unknown
        // until the list is loaded.
        EXPECT_TRUE(app->Games());
    }
    std::string logPath() { return folder + "/BepInEx/LogOutput.log"; }
    // Adds or replaces one package in the game folder's manifest with a version, its files and an
    // install time in unix seconds. It loads the manifest first, so packages recorded earlier are
    // kept.
    void installed(const std::string& name, const std::vector<std::string>& files, int64_t at) {
        Manifest m = loadManifest(folder);
        auto& pkg = m.Packages[name];
        pkg.Version = "1.0.0";
        for (const auto& f : files) pkg.Files.add(f);
        pkg.Installed.unixSeconds = at;
        ASSERT_TRUE(saveManifest(folder, m));
    }
    // Sets the log's modification time. Going from system_clock to file_clock lets the tests speak
    // in unix seconds, which GameReport compares with the install times.
    void logWrittenAt(int64_t unixSeconds) {
        const auto sys = std::chrono::system_clock::time_point(std::chrono::seconds(unixSeconds));
        test::setWriteTime(logPath(), std::chrono::file_clock::from_sys(sys));
    }
};

TEST_F(ReportTest, ProblemsWithTheirPackagesAndNothingPrivate) {
    // Steam is found through the registry, so the home folder may be anywhere.
    const std::string home = machine.environment.home = "/home/ivan";
    // The log loads two plugins. One plugin fails on a missing dependency and another logs an
    // exception. The last line holds the home folder in Wine's form and the bare account name.
    writeText(logPath(),
              "[Message:   BepInEx] BepInEx 5.4.23.2 - Lethal Company (02.03.2026 11:08:54)\r\n"
              "[Message:   BepInEx] Chainloader started\r\n"
              "[Info   :   BepInEx] Loading [Ship Lib 1.4.0]\r\n"
              "[Error  :   BepInEx] Could not load [Lethal Lib 0.16.0] because it has missing dependencies: "
              "com.mirelle.shiplib (v2.0 or newer)\r\n"
              "[Info   :   BepInEx] Loading [More Emotes 1.3.1]\r\n"
              "[Error  : Unity Log] FileNotFoundException: Could not find file \"" +
                  home + "/Games/emotes.json\"\r\n"
                  "[Message:   BepInEx] Chainloader startup complete\r\n"
                  "[Info   :More Emotes] saved to Z:\\home\\ivan\\x by ivan\r\n");
    // The config header names the plugin GUID and its display name, which links the GUID in the
    // error to the loaded plugin.
    writeText(folder + "/BepInEx/config/com.mirelle.shiplib.cfg",
              "## Settings file was created by plugin Ship Lib v1.4.0\r\n## Plugin GUID: com.mirelle.shiplib\r\n");
    // WriteUnityLog set to true in BepInEx.cfg is what the report shows as UnityLog.
    writeText(folder + "/BepInEx/config/BepInEx.cfg", "[Logging.Disk]\r\nWriteUnityLog = true\r\n");
    // Both installs at 1000 come before the log written at 2000, so the report is not Stale.
    installed("Evaisa-LethalLib", {"BepInEx/plugins/Evaisa-LethalLib/LethalLib.dll"}, 1000);
    installed("Kovrik-MoreEmotes", {"BepInEx/plugins/Kovrik-MoreEmotes/Emotes.dll"}, 1000);
    logWrittenAt(2000);

    auto r = app->GameReport("lc");
    ASSERT_TRUE(r) << r.error().message();
    // Log means the file exists and Started means the chainloader line was seen. Running is false
    // because the fake process list is empty.
    EXPECT_TRUE(r->Log && r->Started && r->UnityLog && !r->Stale && !r->Running);
    EXPECT_EQ(r->Version, "5.4.23.2");
    // Loaded counts the two "Loading" lines, including the plugin that later threw.
    EXPECT_EQ(r->Loaded, 2);
    // LogTime is the log's write time in UTC: 2000 s is 33 min 20 s after the epoch.
    EXPECT_EQ(r->LogTime, "1970-01-01T00:33:20Z");
    ASSERT_EQ(r->Problems.size(), 2u);
    // The dependency asks for v2.0 or newer but was loaded at 1.4.0, so the kind is "incompatible"
    // and Found holds the loaded version, not "missing".
    EXPECT_EQ(r->Problems[0].Kind, "incompatible");  // Ship Lib loaded at 1.4.0
    EXPECT_EQ(r->Problems[0].Found, "1.4.0");
    EXPECT_EQ(r->Problems[0].Package, "Evaisa-LethalLib");  // by its file
    EXPECT_EQ(r->Problems[1].Kind, "exception");
    EXPECT_EQ(r->Problems[1].Package, "Kovrik-MoreEmotes");  // by the package's name
    // The home folder inside the quoted path is replaced by "~" in the detail.
    EXPECT_EQ(r->Problems[1].Detail, "FileNotFoundException: Could not find file \"~/Games/emotes.json\"");
    // Neither the home folder nor the name reaches the page in any form.
    const std::string json = encodeJson(*r);
    // The whole encoded report is searched, so no field can carry the home folder or the name.
    EXPECT_EQ(json.find(home), std::string::npos) << json;
    EXPECT_EQ(json.find("ivan"), std::string::npos) << json;
    // The Wine-style path and the bare account name in the last tail line are both replaced.
    EXPECT_EQ(r->Tail.back(), "[Info   :More Emotes] saved to ~\\x by <имя>");
}

// The package is installed at 3000, after the log written at 2000, so the log predates it and the
// report is Stale.
TEST_F(ReportTest, StaleUnseenAndRunning) {
    writeText(logPath(), "[Message:   BepInEx] BepInEx 5.4.23.2 - Lethal Company (1)\r\n");
    installed("Evaisa-LethalLib", {}, 3000);
    logWrittenAt(2000);
    auto first = app->GameReport("lc");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->Stale);
    // Unseen is true on the first report of a run. The second report of the same run has marked it
    // seen.
    EXPECT_TRUE(first->Unseen);
    EXPECT_FALSE(app->GameReport("lc")->Unseen);

    // A new run while the game runs: new, but not taken as seen until it ends.
    logWrittenAt(4000);
    // The fake process list is CSV with image name then id. A matching exe makes Running true.
    machine.processes.list = "\"Lethal Company.exe\",\"1\"";
    // Two reports while running both stay Unseen, so no report during a run marks it seen.
    for (int i = 0; i < 2; ++i) {
        auto during = app->GameReport("lc");
        EXPECT_TRUE(during->Running && during->Unseen && !during->Stale);
    }
    machine.processes.list = "";
    // After the process is gone, the first report is still Unseen and marks it seen, so the next
    // is not.
    EXPECT_TRUE(app->GameReport("lc")->Unseen);
    EXPECT_FALSE(app->GameReport("lc")->Unseen);

    // Seen is remembered across starts.
    App again(machine.platform());
    again.startup(&shell);
    ASSERT_TRUE(again.Games());
    EXPECT_FALSE(again.GameReport("lc")->Unseen);
}

// No log file, no manifest and no configs are written here.
TEST_F(ReportTest, NoLogNoFolderNoGame) {
    auto r = app->GameReport("lc");
    ASSERT_TRUE(r);
    // Every flag is false and every list empty. Only "system" varies, naming the platform the test
    // was built for.
    EXPECT_EQ(encodeJson(*r),
              R"({"log":false,"started":false,"version":"","logTime":"","stale":false,"unseen":false,"running":false,)"
              R"("loaded":0,"unityLog":false,"system":")" +
                  std::string(
#ifdef _WIN32
                      "Windows"
#else
                      "Linux"
#endif
                      ) +
                  R"(","problems":[],"tail":[]})");
    EXPECT_EQ(app->GameReport("gone").error().message(), "папка игры не найдена");
    // An id missing from the catalogue gives a different error than a known game whose folder is
    // missing.
    EXPECT_EQ(app->GameReport("nope").error().message(), "игра nope не найдена");
}

}  // namespace
}  // namespace dravna
