// GameState, ChooseFolder and FoundGames through dravna-call, on a fake Linux
// home with Steam in its XDG data folder.


#include <chrono>
#include <filesystem>
#include <utility>

#include <gtest/gtest.h>
#include <httplib.h>

#include "base/records.h"
#include "discovery/steam_tree.h"
#include "support/call_session.h"
#include "support/test_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;

using test::CallSession;

// The catalogue the loopback server hands out: rs is unsupported and two has no Steam folder,
// which the FoundGames and ChooseFolder checks rely on.
const char* kHarnessGames =
    R"([{"id":"lc","name":"Lethal Company","steamId":"1966720","steamFolder":"Lethal Company",)"
    R"("exe":["Lethal Company.exe"],"supported":true},)"
    R"({"id":"rs","name":"Resonite","steamId":"2519830","exe":["Resonite.exe"],"supported":false},)"
    R"({"id":"two","name":"Two","steamId":"1","exe":["A.exe","B.exe"],"supported":true}])";

// Each test talks to one CallSession whose environment points HOME and XDG_DATA_HOME into the temp
// folder and DRAVNA_API at the loopback server, so state.json is expected under dir/data/Dravna.
struct HarnessTest : ::testing::Test {
    test::TempDir dir;
    test::LoopbackServer server;
    std::string steam = dir / "data/Steam";
    std::string lcFolder;
    std::unique_ptr<CallSession> session;

    HarnessTest() {
        // The handler is registered before start, so the first Games call can fetch the list.
        server.server().Get("/games.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kHarnessGames, "application/json");
        });
        server.start();
        fs::create_directories(dir / "home");
        test::writeAppManifest(steam, "1966720", "6", "Lethal Company");
        lcFolder = test::writeGameFolder(steam, "Lethal Company", {"Lethal Company.exe"});
        // lc gets a full setup: a core folder, an enabled doorstop setting and a dravna.json
        // manifest with one explicit package, so every field of its GameState answer is filled.
        fs::create_directories(lcFolder + "/BepInEx/core");
        test::writeText(lcFolder + "/doorstop_config.ini", "enabled=true\n");
        test::writeText(lcFolder + "/BepInEx/dravna.json",
                        R"({"packages":{"A-Mod":{"version":"1.0.0","explicit":true}}})");
        test::writeAppManifest(steam, "2519830", "4", "Resonite");
        test::writeGameFolder(steam, "Resonite", {});
        session = std::make_unique<CallSession>(std::map<std::string, std::string>{
            {"HOME", dir / "home"}, {"XDG_DATA_HOME", dir / "data"}, {"DRAVNA_API", server.url()},
            {"PATH", "/usr/bin:/bin"}});
    }
    // The call's result as JSON text, or "error: " and its message.
    std::string result(const std::string& method, const std::string& args = "[]") {
        // Gives each failure its own text: an unparsable or non-object reply is "no answer", an
        // error member wins over result, and a reply with neither is "no result".
        const auto v = json::parse(session->call(method, args));
        if (!v || !v->isObject()) return "no answer";
        if (const json::Value* e = v->find("error")) return "error: " + e->text;
        const json::Value* r = v->find("result");
        return r ? encodeJson(*r) : "no result";
    }
};

TEST_F(HarnessTest, GameStateIsAnsweredAndRemembered) {
    // Until Games is called the session has no catalogue, so even lc is unknown.
    EXPECT_EQ(result("GameState", R"(["lc"])"), "error: игра lc не найдена");
    ASSERT_NE(result("Games").find(R"("id":"lc")"), std::string::npos);
    // proton is first-run because lc has no compatdata prefix; modsEnabled follows enabled=true,
    // and deps gives null for a package without dependencies.
    EXPECT_EQ(result("GameState", R"(["lc"])"),
              R"({"path":")" + lcFolder + R"(","found":true,"manual":false,"bepinex":true,"modsEnabled":true,)"
              R"("installed":{"A-Mod":"1.0.0"},"explicit":{"A-Mod":true},"proton":"first-run",)"
              R"("disabled":[],"deps":{"A-Mod":null}})");
    EXPECT_EQ(result("GameState", R"(["two"])"),
              R"({"path":"","found":false,"manual":false,"bepinex":false,"modsEnabled":false,"installed":{},"explicit":{},"proton":"",)"
              R"("disabled":[],"deps":{}})");
    EXPECT_EQ(result("Info"), R"({"version":"0.1.0","lastGame":"two"})");
    // A zero from finish means the session ended without error; the saved LastGame is checked only
    // after that.
    EXPECT_EQ(session->finish(), 0);
    State saved;
    ASSERT_TRUE(decodeJson(test::readText(dir / "data/Dravna/state.json"), saved));
    EXPECT_EQ(saved.LastGame, "two");
}

// The answer depends on the catalogue and the disk: empty before Games, then only lc because rs is
// unsupported, and empty again once the Steam tree is gone.
TEST_F(HarnessTest, FoundGamesListsOnlySupportedGamesFoundHere) {
    EXPECT_EQ(result("FoundGames"), "[]");
    ASSERT_NE(result("Games").find(R"("id":"rs")"), std::string::npos);
    EXPECT_EQ(result("FoundGames"), R"(["lc"])");
    fs::remove_all(steam);
    EXPECT_EQ(result("FoundGames"), "[]");
}

// Each send queues the reply to the session's next folder picker. An empty answer is a cancel,
// folder-error becomes the call's error, and lc's folder is rejected because it holds neither
// A.exe nor B.exe. Only a pick holding B.exe is accepted, listed by FoundGames and saved.
TEST_F(HarnessTest, ChooseFolderStoresAPickThatHoldsTheGame) {
    ASSERT_NE(result("Games").find(R"("id":"two")"), std::string::npos);
    // The non-ASCII folder name checks that the path survives the call and state.json as the same
    // text.
    const std::string picked = dir / "Игры/Two";
    test::writeText(picked + "/B.exe", "MZ");
    session->send(R"({"shell":"folder","answer":""})");
    EXPECT_EQ(result("ChooseFolder", R"(["two"])"), R"("")");
    session->send(R"({"shell":"folder-error","message":"нет окна"})");
    EXPECT_EQ(result("ChooseFolder", R"(["two"])"), "error: нет окна");
    session->send(R"({"shell":"folder","answer":")" + lcFolder + R"("})");
    EXPECT_EQ(result("ChooseFolder", R"(["two"])"),
              "error: в этой папке нет A.exe или B.exe — выберите папку, где лежит игра");
    EXPECT_EQ(result("FoundGames"), R"(["lc"])");
    session->send(R"({"shell":"folder","answer":")" + picked + R"("})");
    EXPECT_EQ(result("ChooseFolder", R"(["two"])"), "\"" + picked + "\"");
    EXPECT_EQ(result("FoundGames"), R"(["lc","two"])");
    EXPECT_NE(result("GameState", R"(["two"])").find(R"("path":")" + picked + R"(","found":true,"manual":true)"),
              std::string::npos);
    EXPECT_EQ(session->finish(), 0);
    State saved;
    ASSERT_TRUE(decodeJson(test::readText(dir / "data/Dravna/state.json"), saved));
    EXPECT_EQ(saved.Folders, (std::map<std::string, std::string>{{"two", picked}}));
}

}  // namespace
}  // namespace dravna
