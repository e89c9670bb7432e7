// Install and Uninstall on an App with fake machine facilities: the checks
// before any work, the busy rule, and failures partway.

#include <filesystem>
#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "app_fixture.h"
#include "application/folder_claims.h"
#include "base/manifest.h"
#include "offer/partner_server.h"
#include "offer/partner_task.h"
#include "zip_builder.h"

namespace dravna::test {
namespace {

namespace fs = std::filesystem;

// Fixture with four games: "g" and the unsupported "u" both map to `folder`, so they share one
// manifest; "lost" maps to a path that is never created; "h" maps to the second folder `other`.
class InstallTest : public AppFixture {
protected:
    InstallTest() {
        Game unsupported = widgetGame();
        // A copy of the widget game that differs only in its ID and in Supported being false. It
        // is what Install refuses and Uninstall still accepts.
        unsupported.ID = "u";
        unsupported.Supported = false;
        Game lost = widgetGame();
        lost.ID = "lost";
        Game second = widgetGame();
        second.ID = "h";
        List<Game> games;
        games.add(widgetGame());
        games.add(unsupported);
        games.add(lost);
        games.add(second);
        // Only `folder` and `other` get a Game.exe. The "lost" folder under temp/nowhere stays
        // absent, which drives the missing-folder errors.
        fs::create_directories(folder);
        writeText(folder + "/Game.exe", "");
        writeText(other + "/Game.exe", "");
        start(games, {{"g", folder}, {"u", folder}, {"lost", temp / "nowhere"}, {"h", other}});
    }
    // Registers Ns-<name> 1.0.0. Its archive holds one file, plugins/<name>.dll, whose content is
    // the name. Dependencies use the Ns-Name-Version form, e.g. "Ns-A-1.0.0".
    void addPackage(const std::string& name, std::vector<std::string> deps = {}) {
        repo.add({"Ns", name, "1.0.0", std::move(deps), zipBytes({{"plugins/" + name + ".dll", name}})});
    }
    // Lists the machine's temporary folder. An empty result means an install removed every archive
    // it downloaded, whether it worked or failed.
    std::vector<std::string> leftovers() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(machine.environment.temp)) names.push_back(e.path().string());
        return names;
    }
    // Turns a Result into its error message or the literal "no error", so each call's outcome can
    // be compared as one string. There is one overload per result type the calls return.
    std::string error(const Result<std::vector<std::string>>& r) { return r ? "no error" : r.error().message(); }
    std::string error(const Result<void>& r) { return r ? "no error" : r.error().message(); }
    std::string error(const Result<std::string>& r) { return r ? "no error" : r.error().message(); }

    // A second game folder whose name contains a space; game "h" lives here.
    std::string other = temp / "second game";
};

// Each call fails one check further along, so an earlier check always wins. "G" is not found
// although "g" exists, so the ID lookup is case-sensitive.
TEST_F(InstallTest, ChecksRunInOrderBeforeAnyWork) {
    EXPECT_EQ(error(app.Install("G", "Ns-A")), "игра G не найдена");
    EXPECT_EQ(error(app.Install("u", "Ns-A")), "для Игра клиент пока не умеет ставить моды — инструкция есть на сайте");
    EXPECT_EQ(error(app.Install("lost", "Ns-A")), "не нашёл Игра на компьютере — укажите папку игры вручную");
    // A process row in CSV form. The lower-case "game.exe" still counts as the running game, while
    // the Uninstall test lists "Game.exe", so the name match ignores case.
    machine.processes.list = "\"game.exe\",\"42\",\"Console\"\n";
    EXPECT_EQ(error(app.Install("g", "Ns-A")), "закройте Игра перед установкой модов");
    // Neither the repository nor the progress events saw anything, so all four checks run before
    // any network request or progress report.
    EXPECT_TRUE(repo.requests().empty());
    EXPECT_TRUE(shell.events.empty());
}

// Uninstall's order is unknown ID, missing folder, running game, then package not in the manifest.
// Its missing-folder message differs from Install's.
TEST_F(InstallTest, UninstallChecksRunInOrder) {
    writeText(folder + "/BepInEx/dravna.json", R"({"packages":{"Ns-A":{"version":"1","files":["a.txt"]}}})");
    writeText(folder + "/a.txt", "a");
    EXPECT_EQ(error(app.Uninstall("G", "Ns-A")), "игра G не найдена");
    EXPECT_EQ(error(app.Uninstall("lost", "Ns-A")), "папка игры не найдена");
    machine.processes.list = "\"Game.exe\",\"42\"\n";
    EXPECT_EQ(error(app.Uninstall("g", "Ns-A")), "закройте Игра перед удалением модов");
    machine.processes.list.clear();
    // "ns-a" is not found although "Ns-A" is recorded, so manifest keys are matched
    // case-sensitively; the file stays.
    EXPECT_EQ(error(app.Uninstall("g", "ns-a")), "мод не установлен через Дравну");
    EXPECT_TRUE(fs::exists(folder + "/a.txt"));
    // Uninstall does not care whether the game is supported.
    EXPECT_EQ(error(app.Uninstall("u", "Ns-A")), "no error");
    EXPECT_FALSE(fs::exists(folder + "/a.txt"));
}

// A depends on Ns-Missing, which the repository lacks. The 404 on its record stops the install
// before the game folder is touched, so BepInEx is never created.
TEST_F(InstallTest, AFailedResolutionChangesNothing) {
    addPackage("A", {"Ns-Missing-1.0.0"});
    EXPECT_EQ(error(app.Install("g", "Ns-A")), "пакет Ns-Missing: сервер ответил 404");
    EXPECT_FALSE(fs::exists(folder + "/BepInEx"));
    // The events are pairs whose second member is the JSON payload. A share of -1 marks a step
    // with no measured progress, here the check of the missing dependency.
    EXPECT_EQ(shell.events.back().second, R"({"pkg":"Ns-A","text":"Проверяю Ns-Missing","share":-1})");
}

// The archive is plain text, so extraction fails. The downloaded copy in the temporary folder is
// removed and no record is added.
TEST_F(InstallTest, AnExtractionFailureDeletesTheArchive) {
    repo.add({"Ns", "Bad", "1.0.0", {}, "this is no zip file"});
    EXPECT_EQ(error(app.Install("g", "Ns-Bad")), "архив повреждён: это не zip-архив");
    EXPECT_TRUE(leftovers().empty());
    EXPECT_TRUE(loadManifest(folder).Packages.empty());
}

// An update whose new archive turns out broken leaves the old version exactly
// as it was, files and record, and nothing of the new one.
TEST_F(InstallTest, AFailedUpdateLeavesTheOldVersionWhole) {
    // The 1000-'A' run is located in the archive bytes and its 500th byte is changed, which keeps
    // the size but breaks the stored checksum of Bad.dll, the entry after a good one.
    const std::string crc(1000, 'A');
    std::string badCrc = zipBytes({{"plugins/Fine.dll", "fine"}, {"plugins/Bad.dll", crc, true}});
    badCrc[badCrc.find(crc) + 500] = 'B';
    // The installed 0.9.0 record spans plugins, config and patchers, so a failed update could
    // damage any of these three places.
    const std::string manifest = R"({"packages":{"Ns-Bad":{"version":"0.9.0","explicit":true,
        "files":["BepInEx/plugins/Ns-Bad/Old.dll","BepInEx/config/Bad.cfg","BepInEx/patchers/Ns-Bad/P.dll"],
        "dirs":["BepInEx/patchers/Ns-Bad","BepInEx/plugins/Ns-Bad"]}}})";
    // Three failures: not a zip at all; a bad checksum after a good entry; and an entry whose ../
    // path leaves the game folder, again after a good entry. The last two fail partway through the
    // archive.
    const struct {
        std::string archive, error;
    } cases[] = {
        {"this is no zip file", "архив повреждён: это не zip-архив"},
        {badCrc, "архив повреждён: BepInEx/plugins/Ns-Bad/Bad.dll: не совпадает контрольная сумма"},
        {zipBytes({{"plugins/Fine.dll", "fine"}, {"config/../../winhttp.dll", "evil"}}),
         "недопустимый путь в архиве: config/../../winhttp.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // The old files and manifest are rewritten before each case, so every case starts from the
        // same installed 0.9.0.
        writeText(folder + "/BepInEx/plugins/Ns-Bad/Old.dll", "old");
        writeText(folder + "/BepInEx/patchers/Ns-Bad/P.dll", "patcher");
        writeText(folder + "/BepInEx/config/Bad.cfg", "edited");
        writeText(folder + "/BepInEx/dravna.json", manifest);
        repo.add({"Ns", "Bad", "1.0.0", {}, c.archive});
        EXPECT_EQ(error(app.Install("g", "Ns-Bad")), c.error);
        // The manifest text is compared byte for byte, so even its formatting must survive the
        // failed update.
        EXPECT_EQ(readText(folder + "/BepInEx/dravna.json"), manifest);
        EXPECT_EQ(readText(folder + "/BepInEx/plugins/Ns-Bad/Old.dll"), "old");
        EXPECT_EQ(readText(folder + "/BepInEx/patchers/Ns-Bad/P.dll"), "patcher");
        EXPECT_EQ(readText(folder + "/BepInEx/config/Bad.cfg"), "edited");
        // Fine.dll was read before the failing entry, yet it must not reach the plugins folder;
        // staged files are placed only after the whole archive checks out.
        EXPECT_FALSE(fs::exists(folder + "/BepInEx/plugins/Ns-Bad/Fine.dll"));
        EXPECT_FALSE(fs::exists(folder + "/winhttp.dll"));
        EXPECT_FALSE(fs::exists(folder + "/BepInEx/.dravna-staging"));
        EXPECT_TRUE(leftovers().empty());
    }
    // A good archive replaces the old version whole; edited configuration stays.
    repo.add({"Ns", "Bad", "1.0.0", {}, zipBytes({{"plugins/Bad.dll", "new"}, {"config/Bad.cfg", "default"}})});
    EXPECT_EQ(error(app.Install("g", "Ns-Bad")), "no error");
    const Manifest m = loadManifest(folder);
    // Only the new plugin is recorded. The config file is not listed because the user's edited
    // copy was kept rather than written.
    EXPECT_EQ(m.Packages.at("Ns-Bad").Files, List<std::string>{"BepInEx/plugins/Ns-Bad/Bad.dll"});
    EXPECT_EQ(m.Packages.at("Ns-Bad").Version, "1.0.0");
    // Explicit was not in the new archive; it is carried over from the old record.
    EXPECT_TRUE(m.Packages.at("Ns-Bad").Explicit);
    EXPECT_FALSE(fs::exists(folder + "/BepInEx/plugins/Ns-Bad/Old.dll"));
    // The new version has no patchers, so the old patchers folder goes with the old version.
    EXPECT_FALSE(fs::exists(folder + "/BepInEx/patchers/Ns-Bad"));
    EXPECT_EQ(readText(folder + "/BepInEx/config/Bad.cfg"), "edited");
    EXPECT_FALSE(fs::exists(folder + "/BepInEx/.dravna-staging"));
}

// What a killed install left in the staging folder: a switch that had begun
// is finished by the next operation on the folder, anything else removed.
TEST_F(InstallTest, TheNextOperationFinishesOrRemovesWhatAKilledSwitchLeft) {
    // Staging keeps a folder per package. It holds old.json and new.json records, a "placing"
    // marker once moving has begun, and files/ with what is still to be moved.
    const std::string staging = folder + "/BepInEx/.dravna-staging";
    writeText(folder + "/BepInEx/plugins/Ns-A/Old.dll", "old");
    writeText(folder + "/BepInEx/dravna.json", R"({"packages":{"Ns-A":{"version":"0.9.0","explicit":true,
        "files":["BepInEx/plugins/Ns-A/Old.dll"],"dirs":["BepInEx/plugins/Ns-A"]}}})");
    // Ns-A's switch began: its record is written, one file already moved.
    writeText(staging + "/Ns-A/old.json", R"({"version":"0.9.0","explicit":true,
        "files":["BepInEx/plugins/Ns-A/Old.dll"],"dirs":["BepInEx/plugins/Ns-A"]})");
    writeText(staging + "/Ns-A/new.json", R"({"version":"1.0.0","explicit":true,
        "files":["BepInEx/plugins/Ns-A/A.dll","BepInEx/plugins/Ns-A/B.dll"],"dirs":["BepInEx/plugins/Ns-A"]})");
    // The marker says the switch had begun, so recovery must finish it forward rather than roll it
    // back.
    writeText(staging + "/Ns-A/placing", "");
    // A.dll is already in place; B.dll is still under files/. Recovery must move B.dll and write
    // new.json as the record.
    writeText(folder + "/BepInEx/plugins/Ns-A/A.dll", "a");
    writeText(staging + "/Ns-A/files/BepInEx/plugins/Ns-A/B.dll", "b");
    // Ns-B was cut off while unpacking.
    writeText(staging + "/Ns-B/files/BepInEx/plugins/Ns-B/half.dll", "ha");
    // Recovery runs before the not-installed check, so even a failing Uninstall clears staging.
    EXPECT_EQ(error(app.Uninstall("g", "Ns-B")), "мод не установлен через Дравну");
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_EQ(readText(folder + "/BepInEx/plugins/Ns-A/B.dll"), "b");
    EXPECT_EQ(readText(folder + "/BepInEx/plugins/Ns-A/A.dll"), "a");
    const Manifest m = loadManifest(folder);
    EXPECT_EQ(m.Packages.at("Ns-A").Version, "1.0.0");
    EXPECT_EQ(m.Packages.at("Ns-A").Files,
              (List<std::string>{"BepInEx/plugins/Ns-A/A.dll", "BepInEx/plugins/Ns-A/B.dll"}));
    // Ns-B had no placing marker, so its half-unpacked files are discarded and nothing reaches
    // plugins.
    EXPECT_FALSE(fs::exists(folder + "/BepInEx/plugins/Ns-B"));
}

// One install at a time for all games; an uninstall is refused only while an
// install rewrites the same folder's manifest.
TEST_F(InstallTest, OneInstallAtATimeAndNoUninstallInTheFolderItWrites) {
    addPackage("Slow");
    addPackage("Other");
    writeText(other + "/BepInEx/dravna.json", R"({"packages":{"Ns-B":{"version":"1","files":["b.txt"]}}})");
    writeText(other + "/b.txt", "b");
    // Hold keeps the Ns-Slow archive download open until release(). waitForRequest confirms the
    // install is stuck mid-download while the other calls are made.
    repo.serve("Ns-Slow", Serve::Hold);
    auto first = std::async(std::launch::async, [&] { return app.Install("g", "Ns-Slow"); });
    ASSERT_TRUE(repo.waitForRequest("/files/Ns-Slow.zip"));
    // Any second install is refused, even into game "h" with its different folder.
    EXPECT_EQ(error(app.Install("g", "Ns-Other")), "дождитесь окончания предыдущей установки");
    EXPECT_EQ(error(app.Install("h", "Ns-Other")), "дождитесь окончания предыдущей установки");
    EXPECT_EQ(error(app.Uninstall("g", "Ns-Slow")), "дождитесь окончания установки в этой игре");
    // An uninstall in "h" works while "g" is busy, because only an install's own folder is claimed
    // against uninstalls.
    EXPECT_EQ(error(app.Uninstall("h", "Ns-B")), "no error");
    EXPECT_FALSE(fs::exists(other + "/b.txt"));
    repo.release();
    // After the release the held install completes and returns the packages it installed.
    auto done = first.get();
    ASSERT_TRUE(done) << done.error().message();
    EXPECT_EQ(*done, std::vector<std::string>{"Ns-Slow"});
    // Both kinds of call are accepted again, so the install released its claims when it returned.
    EXPECT_EQ(error(app.Uninstall("g", "Ns-Slow")), "no error");
    EXPECT_EQ(error(app.Install("g", "Ns-Other")), "no error");
}

// An uninstall held in its running check: an install into another game goes
// ahead, one into the same folder is refused, and a second uninstall of the
// same folder waits its turn so neither loses the other's manifest change.
TEST_F(InstallTest, AnUninstallHoldsOnlyItsOwnFolder) {
    addPackage("Other");
    writeText(other + "/BepInEx/dravna.json",
              R"({"packages":{"Ns-B":{"version":"1","files":["b.txt"]},"Ns-C":{"version":"1","files":["c.txt"]}}})");
    writeText(other + "/b.txt", "b");
    writeText(other + "/c.txt", "c");
    // The first uninstall blocks inside the running-game check (beforeList), signals `entered`,
    // and waits for `go`.
    std::promise<void> entered, go;
    std::shared_future<void> opened = go.get_future().share();
    std::atomic<bool> firstList{true};
    machine.processes.beforeList = [&] {
        // exchange lets only the first process listing block; the later installs and the second
        // uninstall list processes without waiting.
        if (!firstList.exchange(false)) return;
        entered.set_value();
        opened.wait();
    };
    auto held = std::async(std::launch::async, [&] { return app.Uninstall("h", "Ns-B"); });
    entered.get_future().wait();
    auto second = std::async(std::launch::async, [&] { return app.Uninstall("h", "Ns-C"); });
    // An install into "h" is refused with the uninstall-busy message, while one into "g" goes
    // ahead.
    EXPECT_EQ(error(app.Install("h", "Ns-Other")), "дождитесь окончания удаления");
    EXPECT_EQ(error(app.Install("g", "Ns-Other")), "no error");
    // The second uninstall of "h" is neither refused nor finished after 100 ms: it queues behind
    // the first.
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    go.set_value();
    EXPECT_EQ(error(held.get()), "no error");
    EXPECT_EQ(error(second.get()), "no error");
    // Both removals reached the manifest, so the queued call did not overwrite the first call's
    // change.
    EXPECT_TRUE(loadManifest(other).Packages.empty());
    EXPECT_FALSE(fs::exists(other + "/b.txt"));
    EXPECT_FALSE(fs::exists(other + "/c.txt"));
}

// A damaged manifest never makes Uninstall delete the game folder itself.
TEST_F(InstallTest, UninstallNeverDeletesTheGameFolder) {
    // Every path here resolves to the game folder itself: ".", "", "./", "BepInEx/.." and "x/../".
    // Only a.txt is a real entry.
    writeText(folder + "/BepInEx/dravna.json",
              R"({"packages":{"Ns-A":{"version":"1","files":[".","a.txt"],"dirs":["", ".", "./", "BepInEx/..", "x/../"]}}})");
    writeText(folder + "/a.txt", "a");
    writeText(folder + "/save.dat", "keep");
    EXPECT_EQ(error(app.Uninstall("g", "Ns-A")), "no error");
    EXPECT_TRUE(fs::exists(folder + "/save.dat"));
    EXPECT_TRUE(fs::exists(folder + "/Game.exe"));
    EXPECT_FALSE(fs::exists(folder + "/a.txt"));
    EXPECT_TRUE(loadManifest(folder).Packages.empty());
}

// Many calls at once on two games, with the partner download beside them:
// each call either works or is refused with its own reason, and afterwards
// every manifest lists exactly the files on disk and the state file is whole.
// The sanitizer builds run this for races.
TEST_F(InstallTest, OverlappingCallsOnTwoGamesKeepManifestsTrue) {
    for (const std::string name : {"A", "B", "C"}) addPackage(name);
    // D depends on A, so installing D also installs or keeps A while other threads may uninstall
    // it.
    addPackage("D", {"Ns-A-1.0.0"});
    for (const std::string& dir : {folder, other})
        writeText(dir + "/doorstop_config.ini", "[General]\nenabled = true\n");
    // The only failures allowed are the three busy refusals and "not installed"; any other message
    // is collected as unexpected.
    const std::set<std::string> refusals{"дождитесь окончания предыдущей установки",
                                         "дождитесь окончания установки в этой игре",
                                         "дождитесь окончания удаления", "мод не установлен через Дравну"};
    const std::vector<std::string> games{"g", "h"}, packages{"Ns-A", "Ns-B", "Ns-C", "Ns-D"};
    std::mutex mu;
    std::vector<std::string> unexpected;
    std::atomic<int> installs{0};
    // Counts successful installs, so the test fails if every install happened to be refused.
    auto check = [&](const std::string& what, const std::string& message) {
        if (message == "no error" && what.starts_with("Install ")) ++installs;
        if (message == "no error" || refusals.contains(message)) return;
        std::lock_guard lock(mu);
        unexpected.push_back(what + ": " + message);
    };
    std::vector<std::thread> threads;
    // Six threads make ten calls each. For example t=1, i=0 picks games[1]="h", packages[3]="Ns-D"
    // and (1+0)%4=1, an Uninstall.
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                const std::string& id = games[size_t(t + i) % 2];
                const std::string& pkg = packages[size_t(t * 3 + i) % packages.size()];
                // Since 5 ≡ 1 mod 4, this equals (t+i)%4, so every thread cycles through all four
                // kinds of call.
                switch ((t + i * 5) % 4) {
                case 0: check("Install " + pkg, error(app.Install(id, pkg))); break;
                case 1: check("Uninstall " + pkg, error(app.Uninstall(id, pkg))); break;
                case 2: check("SetModsEnabled", error(app.SetModsEnabled(id, i % 2 == 0))); break;
                default: {
                    const auto state = app.GameState(id);
                    check("GameState", state ? "no error" : state.error().message());
                }
                }
            }
        });
    }
    // Refused for good and accepted at once: the state is saved beside the
    // others' saves, and the download (which finds no TLS server) runs in the
    // background while the installs go on.
    app.YandexAnswer(true, true, "https://127.0.0.1:" + std::to_string(catalogue.port()) + "/Yandex.exe");
    // A real partner download into the same temporary folder.
    PartnerServer partner;
    // The test later reads started[0][0] as the path of the file the partner task downloaded and
    // launched.
    FakeProcesses signer;
    signer.signature = "CN=YANDEX LLC, O=YANDEX LLC";
    std::vector<YandexEvent> partnerEvents;
    // The partner download writes into the same temporary folder as the installs, so the final
    // leftovers check covers both.
    threads.emplace_back([&] {
        runPartnerTask(PartnerTask{.client = partner.client(),
                                   .tempDir = machine.environment.temp,
                                   .processes = &signer,
                                   .emit = [&](const YandexEvent& e) { partnerEvents.push_back(e); },
                                   .openLink = [](const std::string&) {}},
                       partner.vendor("/slow.exe"));
    });
    threads.emplace_back([&] { EXPECT_TRUE(app.Games()); });
    for (auto& th : threads) th.join();
    // The download started by the answer runs in the background; it must end before events and
    // files are checked.
    app.waitForBackgroundTasks();
    EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(unexpected);
    EXPECT_GT(installs, 0);
    ASSERT_FALSE(partnerEvents.empty());
    EXPECT_EQ(partnerEvents.back().State, "run");
    ASSERT_EQ(signer.started.size(), 1u);
    EXPECT_EQ(readText(signer.started[0].at(0)).size(), PartnerServer::kSlowSize);
    // The launched download's folder is removed by hand so that `leftovers()` reports only what
    // the installs left.
    fs::remove_all(fs::path(signer.started[0].at(0)).parent_path());

    for (const std::string& dir : {folder, other}) {
        SCOPED_TRACE(dir);
        std::set<std::string> listed, onDisk;
        for (const auto& [name, pkg] : loadManifest(dir).Packages)
            for (const auto& file : pkg.Files) listed.insert(file);
        // Packages place their files under BepInEx/plugins, so any file there must be listed in
        // the manifest and nothing listed may be missing.
        if (fs::exists(dir + "/BepInEx/plugins"))
            for (const auto& e : fs::recursive_directory_iterator(dir + "/BepInEx/plugins"))
                if (e.is_regular_file()) onDisk.insert(fs::relative(e.path(), dir).generic_string());
        EXPECT_EQ(listed, onDisk);
    }
    EXPECT_TRUE(leftovers().empty()) << ::testing::PrintToString(leftovers());
    State saved;
    // The state file still decodes after concurrent saves and holds the refuse-for-good flag set
    // by the answer.
    ASSERT_TRUE(decodeJson(readText(temp / "data/Dravna/state.json"), saved));
    EXPECT_TRUE(saved.YandexNever);
    // The four game folders given to start() all survive the concurrent writes.
    EXPECT_EQ(saved.Folders.size(), 4u);
}

#ifndef _WIN32
// One folder reached through a link is one folder: no Uninstall beside an
// Install of it.
TEST(FolderClaims, CompareTheFolderNotItsSpelling) {
    TempDir temp;
    fs::create_directories(temp / "Steam/common/Game");
    fs::create_directory_symlink(temp / "Steam", temp / "link");
    FolderClaims claims;
    // The install claims Steam/common/Game. Each uninstall spelling below, through the symlink,
    // "..", a trailing slash or "./", must resolve to that same folder.
    auto install = claims.forInstall(temp / "Steam/common/Game");
    ASSERT_TRUE(install);
    for (const std::string& other : {temp / "link/common/Game", temp / "link/common/../common/Game/",
                                     temp / "Steam/./common/Game"}) {
        auto uninstall = claims.forUninstall(other);
        ASSERT_FALSE(uninstall) << other;
        EXPECT_EQ(uninstall.error().message(), "дождитесь окончания установки в этой игре");
    }
    // The parent Steam/common is a different folder, so a claim covers one exact folder and not
    // its ancestors.
    EXPECT_TRUE(claims.forUninstall(temp / "Steam/common"));
}
#endif

TEST_F(InstallTest, TheBusyFlagIsClearedOnFailure) {
    // The second identical call gets the name error again rather than the busy refusal, so the
    // failed first call released the install lock.
    EXPECT_EQ(error(app.Install("g", "NoDash")), "неверное имя пакета \"NoDash\"");
    EXPECT_EQ(error(app.Install("g", "NoDash")), "неверное имя пакета \"NoDash\"");
}

TEST_F(InstallTest, AManifestThatCannotBeSavedEndsTheInstall) {
    addPackage("A");
    // A directory containing an entry sits where the manifest file goes, so saving it fails.
    fs::create_directories(folder + "/BepInEx/dravna.json/blocked");
    auto r = app.Install("g", "Ns-A");
    ASSERT_FALSE(r);
    EXPECT_TRUE(leftovers().empty());
    // The last progress step was unpacking, so the failure came after extraction began, and the
    // archive was still removed.
    EXPECT_NE(shell.events.back().second.find("Распаковываю"), std::string::npos);
}

}  // namespace
}  // namespace dravna::test
