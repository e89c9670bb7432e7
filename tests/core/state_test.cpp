/*
 * Tests how App loads and saves its state file, using a FakeMachine whose folders all sit in a
 * temporary directory. Startup makes the data folders and reads state.json leniently. AppProbe
 * changes state and saves, or reads the in-memory State, so tests can compare the disk and the
 * memory. A fresh App per case or after a save checks what a later run would see.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app_probe.h"
#include "application/app.h"
#include "support/test_support.h"

namespace dravna {
namespace {

using test::FakeMachine;
using test::readText;
using test::TempDir;
using test::writeText;

struct StateTest : ::testing::Test {
    TempDir dir;
    FakeMachine machine;
    test::RecordingShell shell;
    StateTest() {
        // Points every folder the fake machine reports into the temporary directory.
        machine.useFolders(dir);
    }
    std::string stateFile() { return dir / "data/Dravna/state.json"; }
};

TEST_F(StateTest, FirstRunMakesTheFoldersButNoStateFile) {
    // Startup makes the cache folder but writes no state file, since nothing has been saved yet.
    App app(machine.platform());
    app.startup(&shell);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data/Dravna/cache"));
    EXPECT_FALSE(std::filesystem::exists(stateFile()));
    EXPECT_EQ(app.Info().LastGame, "");
    EXPECT_EQ(app.Info().Version, "0.1.0");
}

TEST_F(StateTest, NoDataBaseFallsBackToTheTemporaryFolder) {
    // With an empty data base the folders go under the temporary folder instead.
    machine.environment.data = "";
    App app(machine.platform());
    app.startup(&shell);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "tmp/Dravna/cache"));
}

TEST_F(StateTest, LoadsTheFileByTheLenientRules) {
    struct Case {
        const char* file;
        State expected;
    } cases[] = {
        {"null", State{}},
        {"{}", State{}},
        {R"({"LastGame":"lc","FOLDERS":{"lc":"/g"},"extra":[1]})", State{{{"lc", "/g"}}, "lc", false, false, "", {}}},
        {R"({"folders":null,"yandexAsked":true,"yandexNever":true,"lastCdn":"m.example:81"})", State{{}, "", true, true, "m.example:81", {}}},
        {R"({"lastGame":"a\u0026b","folders":{"x":"/p \u0026 q"}})", State{{{"x", "/p & q"}}, "a&b", false, false, "", {}}},
        // Truncated: what decoded before the fault is kept, nothing is reported.
        {R"({"lastGame":"lc","folders":{"lc":"/g")", State{}},
        {"\xff\xfe garbage", State{}},
    };
    for (const auto& c : cases) {
        // Each case writes the file before building a fresh App, so the App reads it at startup.
        writeText(stateFile(), c.file);
        App app(machine.platform());
        app.startup(&shell);
        // Only four fields are compared, so lastCdn in the expected values is not checked here.
        const State s = AppProbe::state(app);
        EXPECT_EQ(s.Folders, c.expected.Folders) << c.file;
        EXPECT_EQ(s.LastGame, c.expected.LastGame) << c.file;
        EXPECT_EQ(s.YandexAsked, c.expected.YandexAsked) << c.file;
        EXPECT_EQ(s.YandexNever, c.expected.YandexNever) << c.file;
    }
}

TEST_F(StateTest, SaveRewritesTheWholeFileKeepingUnusedFlagAndDroppingExtraKeys) {
    // yandexAsked must survive the rewrite, while the unknown extra key is not written back.
    writeText(stateFile(), R"({"yandexAsked":true,"extra":"x","lastGame":"old"})");
    App app(machine.platform());
    app.startup(&shell);
    AppProbe::setFolderAndSave(app, "lc", "/games/A & B");
    AppProbe::setLastGameAndSave(app, "lc");
    EXPECT_EQ(readText(stateFile()),
              "{\n \"folders\": {\n  \"lc\": \"/games/A \\u0026 B\"\n },\n \"lastGame\": \"lc\",\n"
              " \"yandexAsked\": true,\n \"yandexNever\": false,\n \"lastCdn\": \"\",\n \"reportsSeen\": {}\n}");

    App again(machine.platform());
    again.startup(&shell);
    EXPECT_EQ(AppProbe::state(again).Folders.at("lc"), "/games/A & B");
}

TEST_F(StateTest, SaveRecreatesADeletedDataFolder) {
    App app(machine.platform());
    app.startup(&shell);
    // Removing the whole data tree checks that a save makes its folders again, cache included.
    std::filesystem::remove_all(dir / "data");
    AppProbe::setLastGameAndSave(app, "x");
    EXPECT_TRUE(std::filesystem::is_regular_file(stateFile()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data/Dravna/cache"));
}

TEST_F(StateTest, ManyOverlappingSavesLeaveOneCompleteFile) {
    App app(machine.platform());
    app.startup(&shell);
    std::vector<std::thread> threads;
    // 8 threads each save 12 times per key, two saves per round. Each gN is written only by its
    // own thread, so its last value is /folder/11.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 12; ++i) {
                AppProbe::setLastGameAndSave(app, "game-" + std::to_string(t));
                AppProbe::setFolderAndSave(app, "g" + std::to_string(t), "/folder/" + std::to_string(i));
            }
        });
    }
    for (auto& th : threads) th.join();

    State onDisk;
    ASSERT_TRUE(decodeJson(readText(stateFile()), onDisk));
    EXPECT_EQ(onDisk.Folders.size(), 8u);
    for (const auto& [id, folder] : onDisk.Folders) EXPECT_EQ(folder, "/folder/11") << id;
    // lastGame depends on which thread saved last, so the file is compared with the in-memory
    // state instead of a fixed value.
    EXPECT_EQ(encodeJsonIndented(onDisk), encodeJsonIndented(AppProbe::state(app)));
    // Nothing but the state file and the cache folder is left behind.
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "data/Dravna")) ++entries, (void)e;
    // Two entries means state.json and cache only: no leftover file from an interrupted save.
    EXPECT_EQ(entries, 2u);
}

}  // namespace
}  // namespace dravna
