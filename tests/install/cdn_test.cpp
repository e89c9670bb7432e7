// Install through the repository's CDNs: the health pick, the failover to
// the mirror, the CDN remembered for the next run, config.json's list, and
// the message when no CDN answers.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>
#include <httplib.h>

#include "application/app.h"
#include "game_rules.h"
#include "base/manifest.h"
#include "support/silent_port.h"
#include "support/test_cdn.h"
#include "zip_builder.h"

namespace dravna::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// How the main CDN behaves: Works serves the archive, Hangs points the main host at a SilentPort,
// and Cuts and Fails serve through a TestCdn set to CdnFault::Cut or CdnFault::ServerError.
enum class Main { Works, Hangs, Cuts, Fails };

// Progress text the tests look for to tell that the install switched to the mirror; it must match
// the App's text exactly.
const std::string kMirrorLine = "Основной сервер не отвечает — качаю с зеркала…";

// The repository, whose download address sends to the CDN that "?cdn="
// names when it knows it, else to the main one; and the catalogue service.
class CdnWorld {
public:
    // Works and Hangs both give the main TestCdn CdnFault::None. Routes are registered before each
    // server's start(), and mainHost and mirrorHost are set before the handlers that read them can
    // run.
    CdnWorld(const std::string& archive, Main main, CdnFault mirrorFault = CdnFault::None)
        : cutting(archive, main == Main::Cuts ? CdnFault::Cut : main == Main::Fails ? CdnFault::ServerError
                                                                                      : CdnFault::None),
          mirror(archive, mirrorFault) {
        // With Hangs, connections to the main host go to the SilentPort, which run() bounds with a
        // one-second connectLimit.
        mainHost = "main.localhost:" + std::to_string(main == Main::Hangs ? silent.port() : cutting.port());
        mirrorHost = "mirror.localhost:" + std::to_string(mirror.port());
        // The download_url points back at the repository's own download route, so each install
        // passes through the redirect below and has its cdn parameter recorded.
        repo.server().Get("/api/experimental/package/Ns/Mod/", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"namespace":"Ns","name":"Mod","latest":{"version_number":"1.0.0","download_url":")" +
                                repo.url() + R"(/package/download/Ns/Mod/1.0.0/"}})",
                            "application/json");
        });
        repo.server().Get("/package/download/Ns/Mod/1.0.0/", [this](const httplib::Request& req, httplib::Response& res) {
            std::string cdn = req.get_param_value("cdn");
            {
                // Handlers run on the server's threads while the test reads asked through
                // cdnsAsked(), so both sides take mu.
                std::lock_guard lock(mu);
                asked.push_back(cdn);
            }
            // A missing or unrecognised value falls back to mainHost.
            if (cdn != mainHost && cdn != mirrorHost) cdn = mainHost;
            res.set_redirect("http://" + cdn + "/files/Ns-Mod-1.0.0.zip", 302);
        });
        repo.start();
        List<Game> games;
        games.add(widgetGame());
        catalogue.server().Get("/games.json", [body = encodeJson(games)](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/json");
        });
        // An entry that is not a host name is passed over.
        catalogue.server().Get("/config.json", [this](const httplib::Request&, httplib::Response& res) {
            // The list puts one entry that is no host name ahead of the two real CDNs; the install
            // test checks that no download request ever carries it.
            res.set_content(R"({"cdns":["evil.example/../x",")" + mainHost + R"(",")" + mirrorHost + R"("]})",
                            "application/json");
        });
        catalogue.start();
        // The data folder, the temp folder and a game folder holding only Game.exe; the no-CDN
        // test expects exactly that file to remain.
        machine.useFolders(dir);
        fs::create_directories(machine.environment.temp);
        fs::create_directories(game);
        writeText(game + "/Game.exe", "MZ");
        // Points the App at this world's catalogue and repository, and registers the game folder
        // under the name "g" that Install is called with.
        machine.environment.vars = {{"DRAVNA_API", catalogue.url()}, {"DRAVNA_REPO", repo.url()}};
        State state;
        state.Folders = {{"g", game}};
        writeText(dir / "data/Dravna/state.json", encodeJson(state));
    }

    // A fresh App (a new run) on the same data folder.
    App& run() {
        // A one-second connect limit bounds the Hangs case, and millisecond retry pauses keep
        // failing CDNs from slowing the tests.
        AppOptions options;
        options.packages.connectLimit = std::chrono::seconds(1);
        options.packages.retryPauses = {milliseconds(1), milliseconds(2)};
        shell.events.clear();
        // reset() comes first, so the previous run's App is destroyed before the next one starts
        // on the same data folder.
        app.reset();
        app = std::make_unique<App>(machine.platform(), options);
        app->startup(&shell);
        EXPECT_TRUE(app->Games());
        return *app;
    }
    // Turns the result into a string so that ASSERT_EQ against "no error" prints the real message
    // on failure.
    std::string error(const Result<std::vector<std::string>>& r) { return r ? "no error" : r.error().message(); }
    std::vector<Progress> progress() {
        std::vector<Progress> out;
        for (const auto& [name, json] : shell.events) {
            Progress p;
            if (name == "progress" && decodeJson(json, p)) out.push_back(p);
        }
        return out;
    }
    std::vector<std::string> cdnsAsked() {
        std::lock_guard lock(mu);
        return asked;
    }
    // Read from disk, as the next run would read it, so LastCdn shows what gets remembered.
    State state() {
        State s;
        EXPECT_TRUE(decodeJson(readText(dir / "data/Dravna/state.json"), s));
        return s;
    }

    SilentPort silent;
    TestCdn cutting, mirror;
    std::string mainHost, mirrorHost;
    LoopbackServer repo, catalogue;
    TempDir dir;
    std::string game = dir / "game";
    FakeMachine machine;
    RecordingShell shell;
    std::unique_ptr<App> app;
    std::mutex mu;
    std::vector<std::string> asked;  // the cdn parameter of each download request
};

// 400000 bytes of a repeating pattern, stored (the true flag) as plugins/Mod.dll beside a small
// config file.
std::string archive() {
    std::string big(400000, 0);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 13 % 251);
    return zipBytes({{"plugins/Mod.dll", big, true}, {"config/mod.cfg", "x=1"}});
}

// Works runs first and records the file list and manifest that every failing mode must reproduce.
// Each mode also checks that temp ends empty, the DLL arrives whole and the progress share never
// decreases.
TEST(CdnInstall, AFailingMainCdnInstallsTheSameThroughTheMirror) {
    const std::string zip = archive();
    std::vector<std::string> normalFiles, normalManifest;
    for (const Main main : {Main::Works, Main::Hangs, Main::Cuts, Main::Fails}) {
        SCOPED_TRACE(static_cast<int>(main));
        CdnWorld world(zip, main);
        ASSERT_EQ(world.error(world.run().Install("g", "Ns-Mod")), "no error");
        Manifest saved = loadManifest(world.game);
        const std::vector<std::string> manifest(saved.Packages["Ns-Mod"].Files.begin(), saved.Packages["Ns-Mod"].Files.end());
        const auto files = test::filesUnder(world.game);
        EXPECT_TRUE(test::filesUnder(world.machine.environment.temp).empty());
        EXPECT_EQ(readText(world.game + "/BepInEx/plugins/Ns-Mod/Mod.dll").size(), 400000u);
        bool mirrorLine = false;
        double share = -1;
        for (const Progress& p : world.progress()) {
            mirrorLine = mirrorLine || p.Text == kMirrorLine;
            // A negative share is skipped, so the check covers only messages that carry a share.
            if (p.Share < 0) continue;
            EXPECT_GE(p.Share, share) << p.Text;  // the bar never goes back
            share = p.Share;
        }
        // No download request carried the config entry that is no host name.
        for (const std::string& cdn : world.cdnsAsked()) EXPECT_EQ(cdn.find("evil"), std::string::npos);
        if (main == Main::Works) {
            normalFiles = files;
            normalManifest = manifest;
            EXPECT_FALSE(mirrorLine);
            EXPECT_TRUE(world.mirror.asked().empty());
            EXPECT_EQ(world.state().LastCdn, world.mainHost);
            continue;
        }
        EXPECT_EQ(files, normalFiles);
        EXPECT_EQ(manifest, normalManifest);
        EXPECT_TRUE(mirrorLine);
        // Exactly one mirror request: Hangs and Fails ask for the whole file, while Cuts asks with
        // a Range.
        ASSERT_EQ(world.mirror.asked().size(), 1u);
        // Cut at 40 %, the mirror is asked only for the rest.
        EXPECT_EQ(world.mirror.asked()[0].range.empty(), main != Main::Cuts);
        EXPECT_EQ(world.state().LastCdn, world.mirrorHost);
    }
}

// The CDN that delivered last time is tried first in the next run, even
// when the main one works again.
TEST(CdnInstall, TheLastGoodCdnIsTriedFirstNextRun) {
    // With Main::Fails the first run lands on the mirror; heal() then repairs main, and BepInEx is
    // removed so the second run installs again.
    CdnWorld world(archive(), Main::Fails);
    ASSERT_EQ(world.error(world.run().Install("g", "Ns-Mod")), "no error");
    EXPECT_EQ(world.state().LastCdn, world.mirrorHost);
    const size_t mainAsked = world.cutting.asked().size();
    world.cutting.heal();
    fs::remove_all(world.game + "/BepInEx");
    ASSERT_EQ(world.error(world.run().Install("g", "Ns-Mod")), "no error");
    // Main's request count is unchanged and the mirror's reaches two, so the second run never went
    // to main.
    EXPECT_EQ(world.cutting.asked().size(), mainAsked);
    EXPECT_EQ(world.mirror.asked().size(), 2u);
    EXPECT_EQ(world.cdnsAsked().back(), world.mirrorHost);
}

TEST(CdnInstall, WhenNoCdnAnswersTheMessageSaysWhatToDo) {
    // Both CDNs fail: main hangs and the mirror answers with server errors.
    CdnWorld world(archive(), Main::Hangs, CdnFault::ServerError);
    EXPECT_EQ(world.error(world.run().Install("g", "Ns-Mod")),
              "Не удалось скачать Mod: серверы Thunderstore не отвечают. Если у вас ограничен доступ к ним, включите "
              "VPN или прокси и попробуйте снова.");
    // A failed install leaves no downloads in temp and nothing but Game.exe in the game folder.
    EXPECT_TRUE(test::filesUnder(world.machine.environment.temp).empty());
    EXPECT_EQ(test::filesUnder(world.game), std::vector<std::string>{"Game.exe"});
}

}  // namespace
}  // namespace dravna::test
