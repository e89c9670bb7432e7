// Profiles of other managers on an App with fake machine facilities: .r2z
// archives written here in the documented layout, and one loopback server
// that is the catalogue, the package repository and its profile API.

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>

#include <gtest/gtest.h>
#include <httplib.h>

#include "application/app.h"
#include "install/game_rules.h"
#include "install/zip_builder.h"
#include "profiles/profile_code.h"
#include "profiles/r2z.h"
#include "support/test_support.h"

namespace dravna::test {
namespace {

namespace fs = std::filesystem;

// The only key the create endpoint hands out and the only one under which the get endpoint finds a
// stored profile.
const std::string kKey = "0196de8b-396d-de01-5f61-6e729bce98af";

// A manifest with a Cyrillic profile name and a mods list; extra goes after the list, so keys such
// as community stay at the top level.
std::string yamlOf(const std::string& mods, const std::string& extra = "") {
    return "profileName: Вечерний рейд\nmods:\n" + mods + extra;
}

std::string modYaml(const std::string& name, int major, int minor, int patch, bool enabled) {
    return "- name: " + name + "\n  version:\n    major: " + std::to_string(major) + "\n    minor: " +
           std::to_string(minor) + "\n    patch: " + std::to_string(patch) + "\n  enabled: " +
           (enabled ? "true" : "false") + "\n";
}

// Maps every path under root to its text, or "<folder>" for a directory; equal snapshots before
// and after a call show it wrote nothing, and a missing root gives an empty map.
std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        files[e.path().string()] = e.is_regular_file() ? readText(e.path().string()) : "<folder>";
    return files;
}

// Flattens a view into one comparable string: Name@Version, then " off" for a disabled mod and "
// missing" for one the repository does not know, each ended by "; ".
std::string mods(const ProfileView& v) {
    std::string out;
    for (const auto& m : v.Mods)
        out += m.Name + "@" + m.Version + (m.Enabled ? "" : " off") + (m.Missing ? " missing" : "") + "; ";
    return out;
}

class ProfilesTest : public ::testing::Test {
protected:
    // Registers every route before the server starts, points the machine at the test's folder,
    // sends both the catalogue and the repository to the loopback server, and records game g at
    // folder with a Game.exe before startup reads the state.
    ProfilesTest() {
        auto& s = server.server();
        // Two games, the widget game and a copy renamed valheim, so a profile for valheim is named
        // by its catalogue name while an unlisted community is named by its id.
        s.Get("/games.json", [this](const httplib::Request&, httplib::Response& res) {
            List<Game> games;
            Game other = widgetGame();
            other.ID = "valheim";
            other.Name = "Valheim";
            games.add(widgetGame());
            games.add(other);
            res.set_content(encodeJson(games), "application/json");
        });
        // Answers with a latest version only for names in known, joined as namespace-name;
        // anything else gets 404, which is what marks a profile's mod as missing.
        s.Get(R"(/api/experimental/package/([^/]+)/([^/]+)/)", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1].str() + "-" + req.matches[2].str();
            if (!known.contains(name)) return void(res.status = 404);
            res.set_content(R"({"namespace":")" + req.matches[1].str() + R"(","name":")" + req.matches[2].str() +
                                R"(","latest":{"version_number":"9.0.0"}})",
                            "application/json");
        });
        // A status set by a test wins first, then 404 for an unknown key; a stored key is answered
        // by a redirect, so the client has to follow it to reach the body.
        s.Get(R"(/api/experimental/legacyprofile/get/([^/]+)/)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mu);
            if (getStatus != 200) return void(res.status = getStatus);
            if (!stored.contains(req.matches[1].str())) return void(res.status = 404);
            res.set_redirect("/cdn/" + req.matches[1].str());
        });
        s.Get(R"(/cdn/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mu);
            res.set_content(stored[req.matches[1].str()], "application/octet-stream");
        });
        // Records each body and Content-Type before checking createStatus, so refused uploads are
        // counted too; a success stores the body under kKey, which lets an exported code be
        // imported back.
        s.Post("/api/experimental/legacyprofile/create/", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mu);
            uploads.push_back(req.body);
            contentTypes.push_back(req.get_header_value("Content-Type"));
            if (createStatus != 200) return void(res.status = createStatus);
            stored[kKey] = req.body;
            res.set_content(R"({"key":")" + kKey + R"("})", "application/json");
        });
        server.start();
        machine.useFolders(temp);
        fs::create_directories(machine.environment.temp);
        // One server is both; a test that changes DRAVNA_REPO alone after startup makes only the
        // repository unreachable.
        machine.environment.vars = {{"DRAVNA_API", server.url()}, {"DRAVNA_REPO", server.url()}};
        State state;
        state.Folders = {{"g", folder}};
        writeText(temp / "data/Dravna/state.json", encodeJson(state));
        writeText(folder + "/Game.exe", "");
        app.startup(&shell);
        EXPECT_TRUE(app.Games());
    }

    // A .r2z file under the test's folder.
    std::string r2z(const std::vector<ZipEntry>& entries, const std::string& name = "friend.r2z") {
        const std::string path = temp / name;
        writeZip(path, entries);
        return path;
    }
    size_t uploadCount() {
        std::lock_guard lock(mu);
        return uploads.size();
    }
    void storeCode(const std::vector<ZipEntry>& entries) {
        std::lock_guard lock(mu);
        // Stores a code body the way a successful upload would, so a get finds it without an
        // export first.
        stored[kKey] = encodeProfileText(zipBytes(entries));
    }

    // Members are built in declaration order: folder is built from temp and app from machine's
    // platform, so both must come after them.
    TempDir temp;
    std::string folder = temp / "game";
    LoopbackServer server;
    FakeMachine machine;
    RecordingShell shell;
    App app{machine.platform()};
    // Gone-Deleted is left out so the repository answers it with 404.
    std::set<std::string> known{"BepInEx-BepInExPack", "ExampleTeam-AuroraTweaks", "Ns-Lib"};
    std::mutex mu;
    std::map<std::string, std::string> stored;
    std::vector<std::string> uploads, contentTypes;
    std::atomic<int> getStatus = 200, createStatus = 200;  // the server's threads read them
};

// Four mods, one disabled and one unknown to the repository, and configs in both layouts; paths
// that climb out or sit outside a config folder are refused, and mods.yml is neither listed nor
// refused.
const std::vector<ZipEntry> kFriend = {
    {"export.r2x", yamlOf(modYaml("BepInEx-BepInExPack", 5, 4, 2100, true) +
                          modYaml("ExampleTeam-AuroraTweaks", 1, 4, 2, false) +
                          modYaml("Gone-Deleted", 1, 0, 0, true) + modYaml("Ns-Lib", 2, 0, 10, true),
                          "community: g\nignoredUpdates: []\n")},
    {"BepInEx/config/BepInEx.cfg", "[Logging]\n"},
    {"config/com.example.aurora.cfg", "volume = 3\n"},          // the other manager's layout
    {"config\\Sub\\win.cfg", "from windows\n"},                  // its Windows spelling
    {"BepInEx/config/Deep/Nested/x.json", "{}"},
    {"BepInEx/plugins/Owner-Mod/settings.json", "{}"},          // a config outside BepInEx/config
    {"config/../../doorstop_config.ini", "climbs out\n"},
    {"BepInEx/config/../../../evil.cfg", "climbs out\n"},
    {"mods.yml", "ignored"},
};

TEST_F(ProfilesTest, ImportsAFileInEitherLayoutAndNamesWhatIsRefused) {
    const std::string path = r2z(kFriend);
    const auto before = snapshot(temp.path());
    auto view = app.ImportProfile("g", path);
    ASSERT_TRUE(view) << view.error().message();
    EXPECT_EQ(view->Name, "Вечерний рейд");
    EXPECT_EQ(mods(*view), "BepInEx-BepInExPack@5.4.2100; ExampleTeam-AuroraTweaks@1.4.2 off; "
                           "Gone-Deleted@1.0.0 missing; Ns-Lib@2.0.10; ");
    // Configs keep archive order; an entry under config/ is moved to BepInEx/config/ and
    // backslashes become slashes, so config\Sub\win.cfg lists as BepInEx/config/Sub/win.cfg.
    EXPECT_EQ(std::vector<std::string>(view->Configs.begin(), view->Configs.end()),
              (std::vector<std::string>{"BepInEx/config/BepInEx.cfg", "BepInEx/config/com.example.aurora.cfg",
                                        "BepInEx/config/Sub/win.cfg", "BepInEx/config/Deep/Nested/x.json"}));
    // Refused entries are named as written in the archive, not as mapped.
    EXPECT_EQ(std::vector<std::string>(view->Refused.begin(), view->Refused.end()),
              (std::vector<std::string>{"BepInEx/plugins/Owner-Mod/settings.json", "config/../../doorstop_config.ini",
                                        "BepInEx/config/../../../evil.cfg"}));
    EXPECT_EQ(snapshot(temp.path()), before);  // nothing written
}

// Reads YAML the way another manager may write it: an anchor and alias for a version, flow
// mappings, a quoted number, versionNumber in place of version, a dotted version string and a
// number as the profile name.
TEST_F(ProfilesTest, ReadsAnchorsAndOddTypes) {
    const std::string yaml = R"(profileName: 42
base: &v {major: 1, minor: "2", patch: 3}
mods:
  - {name: Ns-Lib, version: *v, enabled: no}
  - name: ExampleTeam-AuroraTweaks
    versionNumber: {major: 1, minor: 0, patch: 0}
    enabled: "maybe"
  - name: BepInEx-BepInExPack
    version: 5.4.2100
  - name: Gone-Deleted
    version: {major: 1.5, minor: 0, patch: 0}
    enabled: On
)";
    auto view = app.ImportProfile("g", r2z({{"export.r2x", yaml}}));
    ASSERT_TRUE(view) << view.error().message();
    EXPECT_EQ(view->Name, "42");
    // enabled: no turns a mod off while "maybe" and On leave it on, and a fractional major gives
    // an empty version; Gone-Deleted stays missing either way.
    EXPECT_EQ(mods(*view), "Ns-Lib@1.2.3 off; ExampleTeam-AuroraTweaks@1.0.0; BepInEx-BepInExPack@5.4.2100; "
                           "Gone-Deleted@ missing; ");
}

// Each refusal names why an archive is no profile: no export.r2x, no mods list, a mod name that
// climbs paths, a YAML error with its line, or another game's community.
TEST_F(ProfilesTest, RefusesWhatIsNoProfileInRussian) {
    struct Case {
        std::string what;
        std::vector<ZipEntry> entries;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no manifest", {{"BepInEx/config/a.cfg", "x"}}, "это не профиль мод-менеджера: в архиве нет export.r2x"},
        {"a list", {{"export.r2x", "- a\n- b\n"}}, "это не профиль мод-менеджера: нет списка модов"},
        {"mods not a list", {{"export.r2x", "mods: 5\n"}}, "это не профиль мод-менеджера: нет списка модов"},
        {"bad name", {{"export.r2x", "mods:\n- name: ../../x\n"}}, "это не профиль мод-менеджера: неверная запись мода"},
        {"broken yaml", {{"export.r2x", "mods: [a, {b\n"}}, "это не профиль мод-менеджера: ошибка YAML в строке 2"},
        {"another game", {{"export.r2x", yamlOf(modYaml("Ns-Lib", 1, 0, 0, true), "community: valheim\n")}},
         "Это профиль для другой игры (Valheim)."},
        {"unknown game", {{"export.r2x", yamlOf(modYaml("Ns-Lib", 1, 0, 0, true), "community: sons-of-the-forest\n")}},
         "Это профиль для другой игры (sons-of-the-forest)."},
    };
    for (const auto& c : cases) {
        auto view = app.ImportProfile("g", r2z(c.entries));
        ASSERT_FALSE(view) << c.what;
        EXPECT_EQ(view.error().message(), c.message) << c.what;
    }
    writeText(temp / "junk.r2z", "PK not really a zip");
    auto junk = app.ImportProfile("g", temp / "junk.r2z");
    ASSERT_FALSE(junk);
    EXPECT_EQ(junk.error().message(), "файл профиля повреждён: это не zip-архив");
    // Text that is neither a profile code nor a path to a .r2z file is refused with its own
    // message.
    auto text = app.ImportProfile("g", "DRV1-abc");
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().message(), "Это не код профиля и не файл .r2z.");
}

// Limits apply to what an entry inflates to: an oversize manifest refuses the whole import, while
// an oversize config refuses only itself when configs are applied.
TEST_F(ProfilesTest, AZipBombIsRefusedBeforeItIsInflated) {
    // 20 MB of one letter deflate to about 20 KB.
    const std::string huge(20'000'000, 'a');
    auto bomb = app.ImportProfile("g", r2z({{"export.r2x", "# " + huge + "\nmods: []\n"}}));
    ASSERT_FALSE(bomb);
    EXPECT_EQ(bomb.error().message(), "файл профиля повреждён: файл export.r2x в архиве слишком большой");

    const std::string path = r2z({{"export.r2x", yamlOf(modYaml("Ns-Lib", 1, 0, 0, true))},
                                  {"BepInEx/config/big.cfg", huge},
                                  {"BepInEx/config/small.cfg", "ok\n"}});
    // An oversize config does not stop the import.
    auto view = app.ImportProfile("g", path);
    ASSERT_TRUE(view) << view.error().message();
    auto applied = app.ApplyProfileConfigs("g", path, {"BepInEx/config/big.cfg", "BepInEx/config/small.cfg"});
    ASSERT_TRUE(applied);
    // Each refusal reads "path: reason", and the small file is still applied.
    EXPECT_EQ(encodeJson(*applied), R"({"applied":["BepInEx/config/small.cfg"],)"
                                    R"("refused":["BepInEx/config/big.cfg: файл BepInEx/config/big.cfg в архиве слишком большой"]})");
    EXPECT_FALSE(fs::exists(folder + "/BepInEx/config/big.cfg"));
}

// Only chosen entries that map inside BepInEx/config are written; the climbing paths, the plugins
// config and a name absent from the archive are refused, four in all, the first being the climbing
// one.
TEST_F(ProfilesTest, AppliesOnlyChosenConfigsInsideBepInExConfigWithBackups) {
    writeText(folder + "/BepInEx/config/BepInEx.cfg", "mine\n");
    const std::string path = r2z(kFriend);
    auto applied = app.ApplyProfileConfigs(
        "g", path,
        {"BepInEx/config/BepInEx.cfg", "BepInEx/config/Sub/win.cfg", "BepInEx/config/../../../evil.cfg",
         "config/../../doorstop_config.ini", "BepInEx/plugins/Owner-Mod/settings.json", "BepInEx/config/absent.cfg"});
    ASSERT_TRUE(applied) << applied.error().message();
    EXPECT_EQ(std::vector<std::string>(applied->Applied.begin(), applied->Applied.end()),
              (std::vector<std::string>{"BepInEx/config/BepInEx.cfg", "BepInEx/config/Sub/win.cfg"}));
    ASSERT_EQ(applied->Refused.size(), 4u);
    EXPECT_EQ(applied->Refused[0], "BepInEx/config/../../../evil.cfg: не из папки настроек BepInEx/config этого профиля");
    EXPECT_EQ(readText(folder + "/BepInEx/config/BepInEx.cfg"), "[Logging]\n");
    EXPECT_EQ(readText(folder + "/BepInEx/config/Sub/win.cfg"), "from windows\n");
    // The replaced file went to <file>.bak-<stamp>; the new file needed none.
    std::vector<std::string> backups;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.path().filename().string().find(".bak-") != std::string::npos) backups.push_back(e.path().string());
    // Only BepInEx.cfg existed before, so win.cfg, being new, gets no backup.
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(backups[0].starts_with(folder + "/BepInEx/config/BepInEx.cfg.bak-"));
    EXPECT_EQ(readText(backups[0]), "mine\n");
    // Where the climbing paths would land: from folder/BepInEx/config three .. steps reach temp,
    // and config/../../ mapped under BepInEx/config reaches folder itself.
    EXPECT_FALSE(fs::exists(temp / "evil.cfg"));
    EXPECT_FALSE(fs::exists(folder + "/doorstop_config.ini"));
    EXPECT_FALSE(fs::exists(folder + "/BepInEx/plugins"));
}

// A stored code is found through the redirect; then each failure of the get, whether a status or a
// body that is no profile, gives its own message.
TEST_F(ProfilesTest, ACodeIsFetchedThroughTheRedirectAndItsFailuresSpeakRussian) {
    storeCode(kFriend);
    // The server's route matches kKey only in lower case, so this passes only if the code is
    // trimmed and lower-cased before the request.
    auto view = app.ImportProfile("g", "  " + std::string("0196DE8B-396D-DE01-5F61-6E729BCE98AF") + "\n");
    ASSERT_TRUE(view) << view.error().message();
    EXPECT_EQ(view->Mods.size(), 4u);

    struct Case {
        int status;
        std::string body;
        std::string message;
    };
    const std::vector<Case> cases = {
        {404, "", "Код профиля не найден: он истёк или набран с ошибкой."},
        {429, "", "Репозиторий модов просит подождать — попробуйте через минуту."},
        {200, "{\"detail\":\"hello\"}", "код профиля повреждён: это не данные профиля"},
        {200, "#r2modman\n" + std::string("AAAA"), "файл профиля повреждён: это не zip-архив"},
    };
    // For 404 and 429 the status alone decides; the two 200 cases swap the stored body for JSON
    // that is no profile text and for the profile header over base64 that does not decode to a
    // zip.
    for (const auto& c : cases) {
        getStatus = c.status;
        if (!c.body.empty()) {
            std::lock_guard lock(mu);
            stored[kKey] = c.body;
        }
        auto r = app.ImportProfile("g", kKey);
        ASSERT_FALSE(r) << c.status;
        EXPECT_EQ(r.error().message(), c.message);
    }
}

// Port 1 on loopback is expected to refuse the connection; the message opens with a fixed phrase
// and goes on with the cause.
TEST_F(ProfilesTest, TheRepositoryUnreachableIsSaid) {
    machine.environment.vars["DRAVNA_REPO"] = "http://127.0.0.1:1";
    auto r = app.ImportProfile("g", kKey);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message().starts_with("репозиторий модов недоступен: ")) << r.error().message();
}

// An installed game: a record of three packages, of which Ns-Lib is not explicit and AuroraTweaks
// is disabled, two configs and a backup file.
class ExportTest : public ProfilesTest {
protected:
    ExportTest() {
        writeText(folder + "/BepInEx/dravna.json", R"({"packages":{
            "BepInEx-BepInExPack":{"version":"5.4.2100","explicit":true},
            "ExampleTeam-AuroraTweaks":{"version":"1.4.2","explicit":true,"enabled":false},
            "Ns-Lib":{"version":"2.0.10","explicit":false}}})");
        writeText(folder + "/BepInEx/config/BepInEx.cfg", "[Logging]\n");
        writeText(folder + "/BepInEx/config/Sub/aurora.cfg", "volume = 3\n");
        writeText(folder + "/BepInEx/config/old.cfg.bak-20260101T000000", "a backup\n");
    }
};

// Exports through the create endpoint, checks the body against the documented text form, then
// imports the key back; Ns-Lib and the .bak- file are left out of the profile.
TEST_F(ExportTest, OurCodeRoundTripsThroughTheDocumentedFormat) {
    auto key = app.ExportProfile("g");
    ASSERT_TRUE(key) << key.error().message();
    EXPECT_EQ(*key, kKey);
    // Copies both lists under the lock, as server threads append to them.
    const auto [sent, types] = [&] {
        std::lock_guard lock(mu);
        return std::pair(uploads, contentTypes);
    }();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(types[0], "application/octet-stream");
    EXPECT_TRUE(sent[0].starts_with("#r2modman\n"));
    // "#r2modman\n" is ten characters, so any newline from offset 10 on would split the base64
    // line or end it.
    EXPECT_EQ(sent[0].find('\n', 10), std::string::npos);  // one line of base64, no trailing newline

    // The YAML as the other managers read it: versions as three numbers, every switch written.
    auto archive = readR2z(*decodeProfileText(sent[0]));
    ASSERT_TRUE(archive);
    const auto text = readZipEntry(archive->archive, 0, 1 << 20);
    EXPECT_EQ(archive->archive.name(0), "export.r2x");
    EXPECT_NE(text->find("name: ExampleTeam-AuroraTweaks\n    version:\n      major: 1\n      minor: 4\n      patch: 2\n"
                         "    enabled: false"),
              std::string::npos)
        << *text;
    EXPECT_NE(text->find("community: g"), std::string::npos);

    auto view = app.ImportProfile("g", *key);
    ASSERT_TRUE(view) << view.error().message();
    EXPECT_EQ(mods(*view), "BepInEx-BepInExPack@5.4.2100; ExampleTeam-AuroraTweaks@1.4.2 off; ");
    EXPECT_EQ(std::vector<std::string>(view->Configs.begin(), view->Configs.end()),
              (std::vector<std::string>{"BepInEx/config/BepInEx.cfg", "BepInEx/config/Sub/aurora.cfg"}));
}

// The shell answers the file choice from its queue; the choice must be a save asking for r2z, and
// the saved file imports as the same profile.
TEST_F(ExportTest, SaveWritesTheSameProfileToTheChosenFile) {
    shell.fileAnswers.push_back(temp / "out.r2z");
    auto path = app.ChooseProfileFile(true);
    ASSERT_TRUE(path);
    ASSERT_EQ(shell.fileChoices.size(), 1u);
    EXPECT_TRUE(shell.fileChoices[0].save);
    EXPECT_EQ(shell.fileChoices[0].extension, "r2z");
    ASSERT_TRUE(app.SaveProfile("g", *path));
    auto view = app.ImportProfile("g", *path);
    ASSERT_TRUE(view) << view.error().message();
    EXPECT_EQ(mods(*view), "BepInEx-BepInExPack@5.4.2100; ExampleTeam-AuroraTweaks@1.4.2 off; ");
    // A path without the .r2z extension is refused and nothing is created.
    auto refused = app.SaveProfile("g", temp / "out.txt");
    ASSERT_FALSE(refused);
    EXPECT_FALSE(fs::exists(temp / "out.txt"));
}

// 413 and 429 from the create endpoint each give their own message; then a profile too large to
// send is refused before anything is uploaded.
TEST_F(ExportTest, UploadFailuresAndTheSizeLimitSpeakRussian) {
    createStatus = 413;
    auto large = app.ExportProfile("g");
    ASSERT_FALSE(large);
    EXPECT_EQ(large.error().message(),
              "Профиль больше, чем принимает репозиторий модов. Сохраните его в файл .r2z и передайте файлом.");
    createStatus = 429;
    auto many = app.ExportProfile("g");
    ASSERT_FALSE(many);
    EXPECT_EQ(many.error().message(), "Репозиторий модов просит подождать — попробуйте через минуту.");

    // 21 MB that does not compress: refused before anything is sent.
    std::string noise(21'000'000, '\0');
    // A fixed seed gives the same bytes on each run; the cast keeps the low byte of each draw, so
    // the data barely compresses.
    std::mt19937 random(7);
    for (char& c : noise) c = static_cast<char>(random());
    writeText(folder + "/BepInEx/config/noise.bin", noise);
    // Taken after the two refused uploads, which the handler recorded too; the size check must
    // leave the count unchanged even though createStatus still holds 429.
    const size_t sent = uploadCount();
    auto over = app.ExportProfile("g");
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message(),
              "Профиль занимает 21 МБ, а репозиторий модов принимает до 20 МБ. Сохраните его в файл .r2z и передайте файлом.");
    EXPECT_EQ(uploadCount(), sent);
}

}  // namespace
}  // namespace dravna::test
