// Install, Uninstall and Updates end to end through dravna-call: the events it prints
// and the files it leaves in a game folder.

#include <filesystem>

#include <gtest/gtest.h>
#include <httplib.h>

#include "base/manifest.h"
#include "base/records.h"
#include "fake_repo.h"
#include "game_rules.h"
#include "support/call_session.h"
#include "zip_builder.h"

namespace dravna::test {
namespace {

namespace fs = std::filesystem;

// share is spliced in as raw JSON: "-1" for a step with no share and "1" for a whole one.
std::string progress(const std::string& pkg, const std::string& text, const std::string& share) {
    return R"({"event":"progress","data":{"pkg":")" + pkg + R"(","text":")" + text + R"(","share":)" + share + "}}";
}

// The answer's result or error, as JSON text.
std::string answer(CallSession& session, const std::string& method, const std::string& args) {
    // Keeps what follows the first comma, minus the last character. A line such as {…,"result":[]}
    // gives "result":[]. A line with no comma is returned whole.
    const std::string line = session.call(method, args);
    const auto comma = line.find(',');
    return comma == std::string::npos ? line : line.substr(comma + 1, line.size() - comma - 2);
}

class HarnessInstallTest : public ::testing::Test {
protected:
    HarnessInstallTest() {
        List<Game> games;
        games.add(widgetGame());
        serveGames(catalogue, encodeJson(games));
        writeText(folder + "/Game.exe", "");
        // The loader's settings start switched off, so the install test can see the install switch
        // them on.
        writeText(folder + "/doorstop_config.ini", "[UnityDoorstop]\nenabled=false\n");
        // The saved state maps game "g" to the fixture's game folder.
        writeText(temp / "data/Dravna/state.json", R"({"folders":{"g":")" + folder + R"("}})");
    }
    void start() {
        // Starting is separate from construction, so each test can publish packages and write game
        // files first. The Games call checks that the session answers.
        session = std::make_unique<CallSession>(sandboxVariables(temp.path(), catalogue.url(), repo.origin()));
        ASSERT_NE(session->call("Games", "[]").find(R"("result":[)"), std::string::npos);
    }
    void add(const std::string& ns, const std::string& name, const std::string& version,
             std::vector<std::string> deps, std::vector<ZipEntry> files) {
        repo.add({ns, name, version, std::move(deps), zipBytes(files)});
    }
    void addPlugin(const std::string& name, const std::string& version, std::vector<std::string> deps = {}) {
        add("Ns", name, version, std::move(deps), {{"plugins/" + name + ".dll", name + " " + version}});
    }
    std::string call(const std::string& method, const std::string& args) { return answer(*session, method, args); }
    // Events without the intermediate download reports, which depend on timing.
    std::vector<std::string> events() {
        std::vector<std::string> out;
        for (auto& e : session->takeEvents()) {
            const bool download = e.find("Скачиваю") != std::string::npos;
            // Keeps only the last report of each run of download reports. Three reports in a row
            // leave just the third, so each download shows as one line with share 1.
            if (download && !out.empty() && out.back().find("Скачиваю") != std::string::npos) out.pop_back();
            out.push_back(std::move(e));
        }
        return out;
    }
    bool exists(const std::string& rel) const { return fs::exists(folder + "/" + rel); }
    std::string file(const std::string& rel) const { return readText(folder + "/" + rel); }
    // Downloads pass through tmp, and an empty tmp means nothing was left behind.
    bool tempIsEmpty() const { return fs::is_empty(temp / "tmp"); }

    // Members are built in this order, so folder can use temp. They are destroyed in reverse: the
    // session ends before the servers, and temp goes last.
    TempDir temp;
    std::string folder = temp / "game";
    FakeRepo repo;
    LoopbackServer catalogue;
    std::unique_ptr<CallSession> session;
};

TEST_F(HarnessInstallTest, InstallsAModWithItsLoaderAndLibraryThenUninstalls) {
    add("Loader", "Pack", "5.4.0", {},
        {{"manifest.json", "{}"},
         {"LoaderPack/doorstop_config.ini", "[UnityDoorstop]\nenabled=true\n"},
         {"LoaderPack/winhttp.dll", "proxy"},
         {"LoaderPack/BepInEx/core/BepInEx.dll", "core"}});
    addPlugin("Lib", "2.0.0");
    add("Ns", "Mod", "1.0.0", {"Loader-Pack-5.4.0", "Ns-Lib-2.0.0"},
        {{"README.md", "readme"}, {"plugins/Mod.dll", "mod"}, {"config/Mod.cfg", "cfg"}});
    start();

    // Asked in lower case, the install answers with the repository's spelling, in install order:
    // loader, library, mod.
    EXPECT_EQ(call("Install", R"(["g","ns-mod"])"), R"("result":["Loader-Pack","Ns-Lib","Ns-Mod"])");
    const std::string pkg = "ns-mod";
    // Each event carries the package as it was asked for. The downloads are counted 1 to 3 in
    // dependency order.
    EXPECT_EQ(events(), (std::vector<std::string>{
                            progress(pkg, "Собираю зависимости…", "-1"),
                            progress(pkg, "Проверяю ns-mod", "-1"),
                            progress(pkg, "Проверяю Loader-Pack", "-1"),
                            progress(pkg, "Проверяю Ns-Lib", "-1"),
                            progress(pkg, "Скачиваю Pack 5.4.0 (1 из 3)", "1"),
                            progress(pkg, "Распаковываю Pack 5.4.0 (1 из 3)", "-1"),
                            progress(pkg, "Скачиваю Lib 2.0.0 (2 из 3)", "1"),
                            progress(pkg, "Распаковываю Lib 2.0.0 (2 из 3)", "-1"),
                            progress(pkg, "Скачиваю Mod 1.0.0 (3 из 3)", "1"),
                            progress(pkg, "Распаковываю Mod 1.0.0 (3 из 3)", "-1"),
                            progress(pkg, "Готово", "1"),
                        }));
    EXPECT_EQ(file("winhttp.dll"), "proxy");
    EXPECT_EQ(file("BepInEx/core/BepInEx.dll"), "core");
    EXPECT_EQ(file("BepInEx/plugins/Ns-Mod/Mod.dll"), "mod");
    EXPECT_EQ(file("BepInEx/plugins/Ns-Lib/Lib.dll"), "Lib 2.0.0");
    EXPECT_EQ(file("BepInEx/config/Mod.cfg"), "cfg");
    // Files outside the rules' folders, such as the manifest and readme, are not placed.
    EXPECT_FALSE(exists("manifest.json") || exists("BepInEx/plugins/Ns-Mod/README.md"));
    // The loader's own settings file was kept, and then switched on.
    EXPECT_EQ(file("doorstop_config.ini"), "[UnityDoorstop]\nenabled=true\n");
    EXPECT_TRUE(tempIsEmpty());

    Manifest m = loadManifest(folder);
    ASSERT_EQ(m.Packages.size(), 3u);
    // The loader's files are recorded at the game root with no folders. Only packages under a
    // "subdir" rule get a folder in Dirs.
    EXPECT_EQ(m.Packages["Loader-Pack"].Files,
              (List<std::string>{"winhttp.dll", "BepInEx/core/BepInEx.dll"}));
    EXPECT_TRUE(m.Packages["Loader-Pack"].Dirs.isNull());
    EXPECT_FALSE(m.Packages["Loader-Pack"].Explicit);
    EXPECT_FALSE(m.Packages["Ns-Lib"].Explicit);
    EXPECT_TRUE(m.Packages["Ns-Mod"].Explicit);
    EXPECT_EQ(m.Packages["Ns-Mod"].Version, "1.0.0");
    EXPECT_EQ(m.Packages["Ns-Mod"].Dirs, List<std::string>{"BepInEx/plugins/Ns-Mod"});

    // Everything up to date: nothing downloaded, the loader still switched on.
    writeText(folder + "/doorstop_config.ini", "[UnityDoorstop]\nenabled=false\n");
    EXPECT_EQ(call("Install", R"(["g","Ns-Lib"])"), R"("result":[])");
    EXPECT_EQ(events(), (std::vector<std::string>{progress("Ns-Lib", "Собираю зависимости…", "-1"),
                                                  progress("Ns-Lib", "Проверяю Ns-Lib", "-1"),
                                                  progress("Ns-Lib", "Готово", "1")}));
    EXPECT_EQ(file("doorstop_config.ini"), "[UnityDoorstop]\nenabled=true\n");
    // Asking again for an up-to-date dependency marks it explicit.
    EXPECT_TRUE(loadManifest(folder).Packages["Ns-Lib"].Explicit);

    // The lower-case spelling and the loader pack are both answered with errors. Only Ns-Mod,
    // spelled as in the manifest, is removed.
    EXPECT_EQ(call("Uninstall", R"(["g","ns-lib"])"), R"("error":"мод не установлен через Дравну")");
    EXPECT_EQ(call("Uninstall", R"(["g","Loader-Pack"])"),
              R"("error":"BepInEx нужен всем модам — чтобы играть без модов, выключите их переключателем")");
    EXPECT_EQ(call("Uninstall", R"(["g","Ns-Mod"])"), R"("result":null)");
    EXPECT_FALSE(exists("BepInEx/plugins/Ns-Mod"));
    // Removing the mod keeps its configuration file and the library it needed.
    EXPECT_EQ(file("BepInEx/config/Mod.cfg"), "cfg");
    EXPECT_TRUE(exists("BepInEx/plugins/Ns-Lib/Lib.dll"));
    m = loadManifest(folder);
    EXPECT_EQ(m.Packages.count("Ns-Mod"), 0u);
    EXPECT_EQ(m.Packages.size(), 2u);
    // Uninstall reports no progress events.
    EXPECT_TRUE(session->takeEvents().empty());
}

// A needs B and C, whose archive breaks off halfway. The install stops at C, so A's archive is
// never fetched.
TEST_F(HarnessInstallTest, ASecondDownloadFailingKeepsTheFirstAndSkipsTheThird) {
    addPlugin("A", "1.0.0", {"Ns-B-1.0.0", "Ns-C-1.0.0"});
    addPlugin("B", "1.0.0");
    addPlugin("C", "1.0.0");
    repo.serve("Ns-C", Serve::DropHalfway);
    start();
    EXPECT_EQ(call("Install", R"(["g","Ns-A"])"),
              R"("error":"не удалось скачать C: соединение с 127.0.0.1 оборвалось")");
    const auto seen = events();
    // Nothing is reported after unpacking B.
    EXPECT_EQ(seen.back(), progress("Ns-A", "Распаковываю B 1.0.0 (1 из 3)", "-1"));
    EXPECT_EQ(file("BepInEx/plugins/Ns-B/B.dll"), "B 1.0.0");
    EXPECT_FALSE(exists("BepInEx/plugins/Ns-C"));
    Manifest m = loadManifest(folder);
    EXPECT_EQ(m.Packages.size(), 1u);
    EXPECT_EQ(m.Packages["Ns-B"].Version, "1.0.0");
    const auto requests = repo.requests();
    // A's archive was never requested.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "/files/Ns-A.zip"), 0);
    EXPECT_TRUE(tempIsEmpty());
}

// Ns-Top needs five packages: U1 and U2 are up to date, Mod is an older
// version the user asked for once, whose folder the user added a file to.
TEST_F(HarnessInstallTest, AnUpdateReplacesThePackageFolderAndKeepsConfiguration) {
    addPlugin("U1", "1.0.0");
    addPlugin("U2", "1.0.0");
    add("Ns", "Mod", "2.0.0", {}, {{"plugins/Mod.dll", "mod 2"}, {"config/Mod.cfg", "new cfg"}});
    addPlugin("Lib", "1.0.0");
    addPlugin("Top", "1.0.0", {"Ns-U1-1.0.0", "Ns-U2-1.0.0", "Ns-Mod-2.0.0", "Ns-Lib-1.0.0"});
    // Old.dll is listed in the old manifest. user.txt is not listed, but it sits in a listed
    // folder.
    writeText(folder + "/BepInEx/plugins/Ns-Mod/Old.dll", "mod 1");
    writeText(folder + "/BepInEx/plugins/Ns-Mod/user.txt", "mine");
    writeText(folder + "/BepInEx/config/Mod.cfg", "edited");
    writeText(folder + "/BepInEx/plugins/Loose.dll", "loose");
    // U1 has no explicit field, and U2 is explicitly not explicit. The old Mod lists a config file
    // and a loose plugin among its files.
    writeText(folder + "/BepInEx/dravna.json", R"({"packages":{
        "Ns-U1":{"version":"1.0.0"},
        "Ns-U2":{"version":"1.0.0","explicit":false},
        "Ns-Mod":{"version":"1.0.0","explicit":true,
                  "files":["BepInEx/plugins/Ns-Mod/Old.dll","BepInEx/config/Mod.cfg","BepInEx/plugins/Loose.dll"],
                  "dirs":["BepInEx/plugins/Ns-Mod"]}}})");
    start();

    // U1 and U2 are up to date and skipped, but they still count: Mod is 3 of 5.
    EXPECT_EQ(call("Install", R"(["g","Ns-Top"])"), R"("result":["Ns-Mod","Ns-Lib","Ns-Top"])");
    const auto seen = events();
    EXPECT_NE(std::find(seen.begin(), seen.end(), progress("Ns-Top", "Скачиваю Mod 2.0.0 (3 из 5)", "1")), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), progress("Ns-Top", "Распаковываю Top 1.0.0 (5 из 5)", "-1")),
              seen.end());
    // The listed folder is replaced whole, the user's file included. The loose file the old
    // version listed is removed too.
    EXPECT_FALSE(exists("BepInEx/plugins/Ns-Mod/user.txt"));
    EXPECT_FALSE(exists("BepInEx/plugins/Ns-Mod/Old.dll"));
    EXPECT_FALSE(exists("BepInEx/plugins/Loose.dll"));
    EXPECT_EQ(file("BepInEx/plugins/Ns-Mod/Mod.dll"), "mod 2");
    // The edited configuration survives the update. The new manifest entry lists only Mod.dll.
    EXPECT_EQ(file("BepInEx/config/Mod.cfg"), "edited");
    Manifest m = loadManifest(folder);
    EXPECT_EQ(m.Packages["Ns-Mod"].Version, "2.0.0");
    EXPECT_TRUE(m.Packages["Ns-Mod"].Explicit);
    EXPECT_EQ(m.Packages["Ns-Mod"].Files, List<std::string>{"BepInEx/plugins/Ns-Mod/Mod.dll"});
    // An up-to-date dependency keeps its old flag, and the package asked for becomes explicit.
    EXPECT_FALSE(m.Packages["Ns-U2"].Explicit);
    EXPECT_TRUE(m.Packages["Ns-Top"].Explicit);

    // Asked for by another spelling, an up-to-date dependency becomes explicit
    // under the repository's spelling.
    EXPECT_EQ(call("Install", R"(["g","ns-u2"])"), R"("result":[])");
    m = loadManifest(folder);
    EXPECT_TRUE(m.Packages["Ns-U2"].Explicit);
    // No second entry appears under the lower-case spelling.
    EXPECT_EQ(m.Packages.count("ns-u2"), 0u);
}

TEST_F(HarnessInstallTest, UpdatesTellsOfANewerDependencyUntilAnInstallBringsIt) {
    addPlugin("Lib", "1.0.0");
    addPlugin("Mod", "1.0.0", {"Ns-Lib-1.0.0"});
    start();
    EXPECT_EQ(call("Install", R"(["g","Ns-Mod"])"), R"("result":["Ns-Lib","Ns-Mod"])");
    session->takeEvents();
    EXPECT_EQ(call("Updates", R"(["g"])"), R"("result":[])");

    // Adding under the same name replaces the record, so the repository now offers 1.1.0.
    addPlugin("Lib", "1.1.0");
    // Updates only reports: the manifest still says 1.0.0, and no events are sent.
    EXPECT_EQ(call("Updates", R"(["g"])"),
              R"("result":[{"name":"Ns-Lib","installed":"1.0.0","latest":"1.1.0","explicit":false}])");
    EXPECT_TRUE(session->takeEvents().empty());
    EXPECT_EQ(loadManifest(folder).Packages["Ns-Lib"].Version, "1.0.0");

    // Installing the mod again brings its dependency to the newest release.
    EXPECT_EQ(call("Install", R"(["g","Ns-Mod"])"), R"("result":["Ns-Lib"])");
    EXPECT_EQ(file("BepInEx/plugins/Ns-Lib/Lib.dll"), "Lib 1.1.0");
    EXPECT_EQ(call("Updates", R"(["g"])"), R"("result":[])");
    // An argument of the wrong type is refused with an error.
    EXPECT_EQ(call("Updates", R"(["g",true])"), R"("error":"неверные аргументы вызова Updates")");
}

// On Linux a Windows game from a Steam library runs under Proton: an install
// puts the winhttp override into the game's prefix, once Proton has made it.
class HarnessProtonTest : public ::testing::Test {
protected:
    HarnessProtonTest() {
        List<Game> games;
        // Two games with Steam IDs 480 and 481, each with an executable in the Steam library.
        for (const auto& [id, steamId] : {std::pair{"g", "480"}, std::pair{"h", "481"}}) {
            Game g = widgetGame();
            g.ID = id;
            g.SteamID = steamId;
            g.SteamFolder = std::string("Game ") + id;
            games.add(std::move(g));
            writeText(steam + "/steamapps/common/Game " + id + "/Game.exe", "MZ");
        }
        serveGames(catalogue, encodeJson(games));
        repo.add({"Loader", "Pack", "5.4.0", {},
                  zipBytes({{"LoaderPack/winhttp.dll", "proxy"},
                            {"LoaderPack/doorstop_config.ini", "[UnityDoorstop]\nenabled=true\n"},
                            {"LoaderPack/BepInEx/core/BepInEx.dll", "core"}})});
        repo.add({"Ns", "Mod", "1.0.0", {"Loader-Pack-5.4.0"}, zipBytes({{"plugins/Mod.dll", "mod"}})});
        // Only 480 gets a prefix with a user registry, which sets winhttp to builtin. 481 has no
        // prefix at all.
        writeText(userReg, "WINE REGISTRY Version 2\n\n[Software\\\\Wine\\\\DllOverrides] 1702688760\n"
                           "\"winhttp\"=\"builtin\"\n");
        // The session is made in the constructor, since this fixture publishes everything before
        // it.
        session = std::make_unique<CallSession>(sandboxVariables(temp.path(), catalogue.url(), repo.origin()));
    }
    std::string call(const std::string& method, const std::string& args) { return answer(*session, method, args); }

    TempDir temp;
    std::string steam = temp / "data/Steam";
    std::string userReg = steam + "/steamapps/compatdata/480/pfx/user.reg";
    FakeRepo repo;
    LoopbackServer catalogue;
    std::unique_ptr<CallSession> session;
};

TEST_F(HarnessProtonTest, InstallSetsTheOverrideOrAsksForAFirstStart) {
    ASSERT_NE(call("Games", "[]").find(R"("result":[)"), std::string::npos);
    EXPECT_EQ(call("Install", R"(["g","Ns-Mod"])"), R"("result":["Loader-Pack","Ns-Mod"])");
    // The install rewrites only the winhttp value, to native,builtin. The rest of the registry
    // file is unchanged.
    EXPECT_EQ(readText(userReg), "WINE REGISTRY Version 2\n\n[Software\\\\Wine\\\\DllOverrides] 1702688760\n"
                                 "\"winhttp\"=\"native,builtin\"\n");
    EXPECT_NE(call("GameState", R"(["g"])").find(R"("bepinex":true,"modsEnabled":true,)"), std::string::npos);
    EXPECT_NE(call("GameState", R"(["g"])").find(R"("proton":"ready",)"), std::string::npos);

    EXPECT_EQ(call("Install", R"(["h","Ns-Mod"])"), R"("result":["Loader-Pack","Ns-Mod"])");
    // Without a prefix, GameState asks for a first start, and the install creates no prefix of its
    // own.
    EXPECT_NE(call("GameState", R"(["h"])").find(R"("proton":"first-run",)"), std::string::npos);
    EXPECT_FALSE(fs::exists(steam + "/steamapps/compatdata/481"));
    EXPECT_EQ(call("Launch", R"(["h"])"), R"("result":null)");
    // Launch succeeds, and the session ends with exit code 0.
    EXPECT_EQ(session->finish(), 0);
}

}  // namespace
}  // namespace dravna::test
