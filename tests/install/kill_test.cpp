// An install through dravna-call killed with SIGKILL at moments spread over
// the whole of it: resolution, downloads, extraction and manifest saves. After
// each kill the game folder, the data folder and the temporary folder must be
// sound, and the next install must leave what an uninterrupted one leaves.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <re2/re2.h>

#include "base/json.h"
#include "base/manifest.h"
#include "base/records.h"
#include "fake_repo.h"
#include "game_rules.h"
#include "install/remove.h"
#include "support/call_session.h"
#include "zip_builder.h"

namespace dravna::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Ns-Top needs A, B and the loader; A needs C and D. An older C that the
// user once asked for is installed already, with files in several routes, so
// one package is an update.
const std::vector<std::string> kPackages = {"Top", "A", "B", "C", "D"};
constexpr int kKills = 30;

std::vector<ZipEntry> pluginFiles(const std::string& name) {
    std::vector<ZipEntry> files;
    for (int i = 0; i < 16; ++i)
        files.push_back({"plugins/" + name + "/part" + std::to_string(i) + ".dll", name + " part " + std::to_string(i)});
    files.push_back({"config/" + name + ".cfg", "[" + name + "]\nsetting=1\n"});
    if (name == "C") {
        files.push_back({"Wrap/patchers/CPatch.dll", "C patcher 1.0"});
        files.push_back({"C.Hooks.mm.dll", "C hooks 1.0"});
    }
    return files;
}

// The version of C installed before each run.
const std::map<std::string, std::string> kOldC = {
    {"BepInEx/plugins/Ns-C/Old.dll", "C 0.9"},
    {"BepInEx/patchers/Ns-C/OldPatch.dll", "C patcher 0.9"},
    {"BepInEx/monomod/Ns-C/Old.mm.dll", "C hooks 0.9"},
};

// Every file under a game folder with its bytes, by path relative to it;
// the manifest goes by comparableManifest.
std::map<std::string, std::string> treeSnapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).generic_string();
        if (e.is_regular_file() && rel != "BepInEx/dravna.json") out[rel] = readText(e.path().string());
    }
    return out;
}

// The manifest without install times and the files an install writes only
// when absent (configuration, the loader's settings): whether an install
// lists one depends on whether an earlier one wrote it, and neither removal
// nor an update ever deletes them either way.
std::string comparableManifest(const fs::path& game) {
    Manifest m = loadManifest(game.string());
    for (auto& [name, pkg] : m.Packages) {
        pkg.Installed = {};
        List<std::string> files;
        for (const auto& f : pkg.Files)
            if (!keptOnRemoval(f) && f != "doorstop_config.ini") files.add(f);
        pkg.Files = std::move(files);
    }
    return encodeJsonIndented(m);
}

// When to kill: once a progress text has been printed, after a pause.
struct Moment {
    std::string anchor;
    milliseconds delay;
};

// A progress text printed by the install, by its first appearance.
struct Mark {
    std::string text;
    milliseconds at;
};

std::string progressText(const std::string& line) {
    std::string text;
    static const RE2 kText(R"re("event":"progress","data":\{"pkg":"[^"]*","text":"([^"]*)")re");
    RE2::PartialMatch(line, kText, &text);
    return text;
}

class KillTest : public ::testing::Test {
protected:
    KillTest() {
        List<Game> games;
        games.add(widgetGame());
        serveGames(catalogue, encodeJson(games));
        repo.add({"Loader", "Pack", "5.4.0", {},
                  zipBytes({{"LoaderPack/doorstop_config.ini", "[UnityDoorstop]\nenabled=true\n"},
                            {"LoaderPack/winhttp.dll", "proxy"},
                            {"LoaderPack/BepInEx/core/BepInEx.dll", "core"},
                            {"LoaderPack/BepInEx/config/BepInEx.cfg", "[Logging]\n"}})});
        const std::map<std::string, std::vector<std::string>> deps = {
            {"Top", {"Ns-A-1.0.0", "Ns-B-1.0.0", "Loader-Pack-5.4.0"}}, {"A", {"Ns-C-1.0.0", "Ns-D-1.0.0"}}};
        for (const auto& name : kPackages) {
            const auto d = deps.find(name);
            repo.add({"Ns", name, "1.0.0", d == deps.end() ? std::vector<std::string>{} : d->second,
                      zipBytes(pluginFiles(name))});
        }
    }

    // Records answered after a pause and archives sent 1 KiB at a time, or
    // everything at once.
    void slow(bool on) {
        for (const auto& name : kPackages) {
            repo.slowRecord("Ns-" + name, milliseconds(on ? 40 : 0));
            repo.serve("Ns-" + name, on ? Serve::Trickle : Serve::Normal);
        }
        repo.slowRecord("Loader-Pack", milliseconds(on ? 40 : 0));
        repo.serve("Loader-Pack", on ? Serve::Trickle : Serve::Normal);
    }

    // A game folder, data folder and temporary folder of their own.
    struct World {
        fs::path root;
        fs::path game() const { return root / "game"; }
        fs::path data() const { return root / "data/Dravna"; }
        fs::path tmp() const { return root / "tmp"; }
    };
    World world(const std::string& name) {
        World w{fs::path(temp.path()) / name};
        writeText((w.game() / "Game.exe").string(), "MZ");
        for (const auto& [file, text] : kOldC) writeText((w.game() / file).string(), text);
        writeText((w.game() / "BepInEx/config/C.cfg").string(), "[C]\nsetting=0\n");
        writeText((w.game() / "BepInEx/dravna.json").string(), R"({"packages":{"Ns-C":{"version":"0.9.0","explicit":true,
            "files":["BepInEx/plugins/Ns-C/Old.dll","BepInEx/patchers/Ns-C/OldPatch.dll","BepInEx/monomod/Ns-C/Old.mm.dll",
            "BepInEx/config/C.cfg"],"dirs":["BepInEx/monomod/Ns-C","BepInEx/patchers/Ns-C","BepInEx/plugins/Ns-C"]}}})");
        writeText((w.data() / "state.json").string(), R"({"folders":{"g":)" + encodeJson(w.game().string()) + "}}");
        return w;
    }
    std::unique_ptr<CallSession> start(const World& w) {
        auto session = std::make_unique<CallSession>(sandboxVariables(w.root.string(), catalogue.url(), repo.origin()));
        EXPECT_NE(session->call("Games", "[]").find(R"("result":[)"), std::string::npos);
        return session;
    }
    static void sendInstall(CallSession& session) {
        session.send(R"({"id":"install","call":"Install","args":["g","Ns-Top"]})");
    }
    static bool isAnswer(const std::string& line) { return line.starts_with(R"({"id":"install",)"); }

    // The progress texts of an uninterrupted slow install, and how long it took.
    std::vector<Mark> timeline(const World& w, milliseconds& took) {
        auto session = start(w);
        std::vector<Mark> marks;
        const auto begun = Clock::now();
        sendInstall(*session);
        while (auto line = session->nextLine(std::chrono::seconds(30))) {
            const auto at = std::chrono::duration_cast<milliseconds>(Clock::now() - begun);
            if (isAnswer(*line)) {
                EXPECT_NE(line->find(R"("result":[)"), std::string::npos) << *line;
                took = at;
                break;
            }
            const std::string text = progressText(*line);
            const bool seen = std::any_of(marks.begin(), marks.end(), [&](const Mark& m) { return m.text == text; });
            if (!text.empty() && !seen) marks.push_back({text, at});
        }
        EXPECT_EQ(session->finish(), 0);
        return marks;
    }

    // Kills spread evenly over the install's time, plus one inside each
    // package's extraction and manifest save.
    static std::vector<Moment> moments(const std::vector<Mark>& marks, milliseconds took) {
        std::vector<Moment> out;
        const int even = kKills - 6;
        for (int i = 0; i < even; ++i) {
            const milliseconds at(took.count() * (2 * i + 1) / (2 * even));
            auto anchor = std::find_if(marks.rbegin(), marks.rend(), [&](const Mark& m) { return m.at <= at; });
            if (anchor == marks.rend()) anchor = std::prev(marks.rend());
            out.push_back({anchor->text, at - anchor->at});
        }
        for (size_t i = 0; i < marks.size(); ++i) {
            if (!marks[i].text.starts_with("Распаковываю")) continue;
            const milliseconds next = i + 1 < marks.size() ? marks[i + 1].at : took;
            out.push_back({marks[i].text, (next - marks[i].at) * 6 / 10});
        }
        return out;
    }

    fs::path reference_;  // the game folder of the uninterrupted install
    TempDir temp;
    FakeRepo repo;
    LoopbackServer catalogue;
};

// Answers whether the kill cut the install short.
bool killAt(CallSession& session, const Moment& moment) {
    const std::string needle = R"("text":")" + moment.anchor + "\"";
    while (auto line = session.nextLine(std::chrono::seconds(30))) {
        if (line->starts_with(R"({"id":"install",)")) return false;
        if (line->find(needle) != std::string::npos) break;
    }
    // A state save in flight at the kill as well.
    session.send(R"({"id":"state","call":"GameState","args":["g"]})");
    std::this_thread::sleep_for(moment.delay);
    session.kill();
    return true;
}

bool isArchiveName(const std::string& name) {
    static const RE2 kArchive("dravna-[0-9a-f]{16}\\.zip");
    return RE2::FullMatch(name, kArchive);
}

// Temporary siblings that writeFileAtomic leaves when killed.
std::vector<std::string> temporaries(const fs::path& root) {
    static const RE2 kTemporary(".*\\.tmp-[0-9]+-[0-9]+");
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (RE2::FullMatch(e.path().filename().string(), kTemporary)) out.push_back(fs::relative(e.path(), root).string());
    return out;
}

TEST_F(KillTest, AnInstallKilledAnywhereLeavesWhatTheNextInstallFinishes) {
    const auto testBegun = Clock::now();
    const World reference = world("reference");
    milliseconds took{0};
    slow(true);
    const std::vector<Mark> marks = timeline(reference, took);
    ASSERT_FALSE(marks.empty());
    const auto expectedFiles = treeSnapshot(reference.game());
    const std::string expectedManifest = comparableManifest(reference.game());
    ASSERT_EQ(loadManifest(reference.game().string()).Packages.size(), 6u);

    const std::vector<Moment> plan = moments(marks, took);
    ASSERT_EQ(plan.size(), size_t(kKills));
    int cut = 0, leftTemporaries = 0, leftArchives = 0, leftStaging = 0;
    std::map<std::string, int> versionsOfC;
    reference_ = reference.game();
    std::map<std::string, int> phases;  // kills by the last progress text's first word
    for (int i = 0; i < kKills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i) + " after \"" + plan[i].anchor + "\" + " +
                     std::to_string(plan[i].delay.count()) + " ms");
        const World w = world("kill" + std::to_string(i));
        slow(true);
        {
            auto session = start(w);
            sendInstall(*session);
            if (killAt(*session, plan[i])) ++cut;
            ++phases[plan[i].anchor.substr(0, plan[i].anchor.find(' '))];
        }

        // The manifest parses whole, and everything it lists is there.
        const fs::path manifest = w.game() / "BepInEx/dravna.json";
        if (fs::exists(manifest)) {
            Manifest m;
            ASSERT_TRUE(decodeJson(readText(manifest.string()), m)) << readText(manifest.string());
            for (const auto& [name, pkg] : m.Packages)
                for (const auto& file : pkg.Files) EXPECT_TRUE(fs::exists(w.game() / file)) << name << ": " << file;
        }
        // The state file is whole.
        State state;
        ASSERT_TRUE(decodeJson(readText((w.data() / "state.json").string()), state));
        EXPECT_EQ(state.Folders["g"], w.game().string());
        // Only archives of ours are left in the temporary folder: the next
        // start removes them once they are a day old.
        for (const auto& e : fs::directory_iterator(w.tmp())) {
            EXPECT_TRUE(e.is_regular_file() && isArchiveName(e.path().filename().string())) << e.path();
            fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(25));
            ++leftArchives;
        }
        leftTemporaries += int(temporaries(w.game()).size() + temporaries(w.data()).size());
        // A younger temporary may be another instance's write in progress.
        for (const auto& file : temporaries(w.game()))
            fs::last_write_time(w.game() / file, fs::file_time_type::clock::now() - std::chrono::minutes(2));
        for (const auto& file : temporaries(w.data()))
            fs::last_write_time(w.data() / file, fs::file_time_type::clock::now() - std::chrono::minutes(2));

        // The next start finishes or removes what was staged: C is then the
        // old version or the new one, whole and recorded, and every file of
        // a package on disk is recorded.
        if (fs::exists(w.game() / "BepInEx/.dravna-staging")) ++leftStaging;
        slow(false);
        auto session = start(w);
        EXPECT_NE(session->call("GameState", R"(["g"])").find(R"("result":{)"), std::string::npos);
        EXPECT_FALSE(fs::exists(w.game() / "BepInEx/.dravna-staging"));
        const Manifest after = loadManifest(w.game().string());
        const InstalledPkg& c = after.Packages.at("Ns-C");
        ++versionsOfC[c.Version];
        if (c.Version == "0.9.0") {
            for (const auto& [file, text] : kOldC) EXPECT_EQ(readText((w.game() / file).string()), text) << file;
            EXPECT_FALSE(fs::exists(w.game() / "BepInEx/plugins/Ns-C/part0.dll"));
        } else {
            EXPECT_EQ(c.Version, "1.0.0");
            for (const auto& [file, text] : kOldC) EXPECT_FALSE(fs::exists(w.game() / file)) << file;
            const auto reference = loadManifest(reference_.string()).Packages.at("Ns-C").Files;
            EXPECT_EQ(c.Files, reference);
        }
        std::set<std::string> listed;
        for (const auto& [name, pkg] : after.Packages)
            for (const auto& file : pkg.Files) {
                listed.insert(file);
                EXPECT_TRUE(fs::exists(w.game() / file)) << name << ": " << file;
            }
        for (const auto& [file, text] : treeSnapshot(w.game())) {
            if (file == "Game.exe" || keptOnRemoval(file) || file == "doorstop_config.ini") continue;
            EXPECT_TRUE(listed.contains(file)) << "not recorded: " << file;
        }

        // Then the same session finishes the install.
        EXPECT_NE(session->call("Install", R"(["g","Ns-Top"])").find(R"("result":[)"), std::string::npos);
        EXPECT_EQ(session->finish(), 0);
        EXPECT_EQ(treeSnapshot(w.game()), expectedFiles);
        EXPECT_EQ(comparableManifest(w.game()), expectedManifest);
        EXPECT_TRUE(fs::is_empty(w.tmp()));
        EXPECT_EQ(temporaries(w.game()), std::vector<std::string>{});
        EXPECT_EQ(temporaries(w.data()), std::vector<std::string>{});
        if (HasFatalFailure()) return;
    }
    // Most moments must fall inside the install, or the test proves little.
    EXPECT_GE(cut, kKills * 4 / 5);
    std::cout << "[ kills ] " << cut << " cut the install short, after:";
    for (const auto& [word, n] : phases) std::cout << " " << word << " " << n;
    std::cout << "; C then at";
    for (const auto& [version, n] : versionsOfC) std::cout << " " << version << " " << n;
    std::cout << "; left behind: " << leftArchives << " archives, " << leftTemporaries << " temporary siblings, "
              << leftStaging << " staging folders; "
              << std::chrono::duration_cast<milliseconds>(Clock::now() - testBegun).count() << " ms in all\n";
}

}  // namespace
}  // namespace dravna::test
