/*
 * Tests the per-game manifest at BepInEx/dravna.json. Loading returns a manifest for missing or
 * malformed text rather than failing. Saving writes an exact indented JSON form, which a load and
 * a second save reproduce byte for byte, and it replaces the file by renaming a new one over it.
 * The DamagedManifest fixture starts an app with one game folder and one repository package. Its
 * test checks that a damaged file keeps every whole entry that decodes, and that each later save
 * keeps one damaged- copy per damage.
 */
#include "base/manifest.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "platform/paths.h"
#include "zip_builder.h"
#include "support/test_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;

// Builds an installed package with the given version, explicit flag and install time; the parsed
// time is dereferenced at once, so callers pass valid RFC 3339 text only.
InstalledPkg package(const std::string& version, const char* installed, bool isExplicit) {
    InstalledPkg p;
    p.Version = version;
    p.Explicit = isExplicit;
    p.Installed = *parseRfc3339(installed);
    return p;
}

TEST(Manifest, LivesInBepInEx) {
    // The expectation is built with nativeJoin so it uses the platform separator; the space in the
    // folder name passes through unchanged.
    EXPECT_EQ(manifestPath("/games/Lethal Company"), nativeJoin({"/games/Lethal Company", "BepInEx", "dravna.json"}));
}

TEST(Manifest, LoadingNeverFails) {
    // Each case writes its text, or nothing, and expects loadManifest to return this many
    // packages: absent, empty, null, cut or mistyped input gives zero, while keys in other letter
    // case still decode.
    const struct {
        const char* name;
        const char* text;  // nullptr: no file
        size_t packages;
    } cases[] = {
        {"no file", nullptr, 0},
        {"empty object", "{}", 0},
        {"null packages", R"({"packages": null})", 0},
        {"null document", "null", 0},
        {"empty file", "", 0},
        {"cut short", R"({"packages": {"A-B": {"version": "1")", 0},
        {"wrong type", R"({"packages": []})", 0},
        {"keys in other case", R"({"PACKAGES": {"A-B": {"VERSION": "1.2.3", "Explicit": true}}})", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir game;
        // Text is written only when given, so the first case has no BepInEx folder at all.
        if (c.text) test::writeText(manifestPath(game.path()), c.text);
        EXPECT_EQ(loadManifest(game.path()).Packages.size(), c.packages);
    }
    // The case-insensitive document again, now checking values: VERSION and Explicit fill version
    // and explicit, and the absent files list loads empty.
    test::TempDir game;
    test::writeText(manifestPath(game.path()), R"({"packages": {"A-B": {"VERSION": "1.2.3", "Explicit": true}}})");
    const auto m = loadManifest(game.path());
    EXPECT_EQ(m.Packages.at("A-B").Version, "1.2.3");
    EXPECT_TRUE(m.Packages.at("A-B").Explicit);
    EXPECT_TRUE(m.Packages.at("A-B").Files.empty());
}

TEST(Manifest, SavesTheExactFileForm) {
    test::TempDir game;
    Manifest m;
    InstalledPkg a = package("1.0.0", "2026-03-01T12:00:00.500+03:00", true);
    a.Files.add("BepInEx/plugins/A-B/a.dll");
    // The same path added twice appears twice in the expected text, so Files keeps duplicates.
    a.Files.add("BepInEx/plugins/A-B/a.dll");
    a.Files.add("BepInEx/config/a & <b>.cfg");
    a.Dirs.add("BepInEx/plugins/A-B");
    a.Enabled = false;
    a.Deps.add("C-D");
    m.Packages["A-B"] = a;
    // Its lists are never filled, so they save as null, and Enabled keeps its default of true.
    m.Packages["a-b"] = package("2", "2026-03-01T09:00:00Z", false);  // another package, not the same
    ASSERT_TRUE(saveManifest(game.path(), m));
    const std::string expected =
        "{\n"
        " \"packages\": {\n"
        "  \"A-B\": {\n"
        "   \"version\": \"1.0.0\",\n"
        "   \"files\": [\n"
        "    \"BepInEx/plugins/A-B/a.dll\",\n"
        "    \"BepInEx/plugins/A-B/a.dll\",\n"
        "    \"BepInEx/config/a \\u0026 \\u003cb\\u003e.cfg\"\n"
        "   ],\n"
        "   \"dirs\": [\n"
        "    \"BepInEx/plugins/A-B\"\n"
        "   ],\n"
        "   \"explicit\": true,\n"
        "   \"installed\": \"2026-03-01T12:00:00.5+03:00\",\n"
        "   \"enabled\": false,\n"
        "   \"deps\": [\n"
        "    \"C-D\"\n"
        "   ]\n"
        "  },\n"
        "  \"a-b\": {\n"
        "   \"version\": \"2\",\n"
        "   \"files\": null,\n"
        "   \"dirs\": null,\n"
        "   \"explicit\": false,\n"
        "   \"installed\": \"2026-03-01T09:00:00Z\",\n"
        "   \"enabled\": true,\n"
        "   \"deps\": null\n"
        "  }\n"
        " }\n"
        "}";
    // Reads through the literal BepInEx/dravna.json path, tying the test to the file's location on
    // disk.
    EXPECT_EQ(test::readText(game / "BepInEx/dravna.json"), expected);

    // Loading and saving again gives the same bytes; null lists load empty.
    const Manifest back = loadManifest(game.path());
    ASSERT_EQ(back.Packages.size(), 2u);
    EXPECT_TRUE(back.Packages.at("a-b").Files.empty());
    // The shortened fraction and the offset parse back to the same instant.
    EXPECT_EQ(back.Packages.at("A-B").Installed, a.Installed);
    ASSERT_TRUE(saveManifest(game.path(), back));
    EXPECT_EQ(test::readText(game / "BepInEx/dravna.json"), expected);
}

// An empty array must stay [] and a null stay null through a load and save; the unknown extra key
// is dropped, and explicit and enabled are filled with false and true.
TEST(Manifest, EmptyListsReadBackStayEmptyListsAndAnEmptyManifestIsAnEmptyObject) {
    test::TempDir game;
    test::writeText(manifestPath(game.path()),
                    R"({"packages":{"X-Y":{"version":"3","files":[],"dirs":null,"installed":"2026-01-02T03:04:05Z","deps":[]}},"extra":1})");
    ASSERT_TRUE(saveManifest(game.path(), loadManifest(game.path())));
    EXPECT_EQ(test::readText(manifestPath(game.path())),
              "{\n \"packages\": {\n  \"X-Y\": {\n   \"version\": \"3\",\n   \"files\": [],\n   \"dirs\": null,\n"
              "   \"explicit\": false,\n   \"installed\": \"2026-01-02T03:04:05Z\",\n   \"enabled\": true,\n"
              "   \"deps\": []\n  }\n }\n}");
    ASSERT_TRUE(saveManifest(game.path(), Manifest{}));
    EXPECT_EQ(test::readText(manifestPath(game.path())), "{\n \"packages\": {}\n}");
}

// The game folder does not exist yet: loading it gives no packages, and the first save creates
// every folder up to BepInEx.
TEST(Manifest, TheFirstSaveCreatesBepInEx) {
    test::TempDir dir;
    const std::string game = dir / "new/game";
    EXPECT_TRUE(loadManifest(game).Packages.empty());
    ASSERT_TRUE(saveManifest(game, Manifest{}));
    EXPECT_TRUE(fs::is_directory(game + "/BepInEx"));
    EXPECT_TRUE(fs::is_regular_file(game + "/BepInEx/dravna.json"));
}

// Afterwards BepInEx holds only the manifest, so no temporary is left behind by either save.
TEST(Manifest, SavingReplacesTheFileWholeAndLeavesNothingElse) {
    test::TempDir game;
    Manifest first;
    first.Packages["A-B"] = package("1", "2026-03-01T09:00:00Z", true);
    ASSERT_TRUE(saveManifest(game.path(), first));
    const std::string before = test::readText(manifestPath(game.path()));
    // A new file renamed over the old one: the name leads to another file.
#ifndef _WIN32
    struct stat old {};
    ASSERT_EQ(::stat(manifestPath(game.path()).c_str(), &old), 0);
#endif
    ASSERT_TRUE(saveManifest(game.path(), Manifest{}));
#ifndef _WIN32
    struct stat now {};
    ASSERT_EQ(::stat(manifestPath(game.path()).c_str(), &now), 0);
    // A different inode shows the name now leads to a newly created file; a rewrite in place would
    // keep the old inode.
    EXPECT_NE(now.st_ino, old.st_ino);
#endif
    EXPECT_NE(before, test::readText(manifestPath(game.path())));
    EXPECT_EQ(test::readText(manifestPath(game.path())), "{\n \"packages\": {}\n}");
    EXPECT_EQ(std::distance(fs::directory_iterator(game / "BepInEx"), fs::directory_iterator()), 1);
}

// A save cut off by a kill leaves its temporary beside the manifest; the next
// load of that folder removes it, and nothing else.
TEST(Manifest, LoadingRemovesTheTemporaryOfAKilledSave) {
    test::TempDir dir;
    const std::string bepinex = dir / "BepInEx";
    test::writeText(bepinex + "/dravna.json", R"({"packages":{"Ns-A":{"version":"1.0.0"}}})");
    test::writeText(bepinex + "/dravna.json.tmp-482913-7", R"({"packages":{"Ns-A":{"ver)");
    // The write time is set 61 seconds back, so the leftover is over a minute old when the load
    // runs.
    test::setWriteTime(bepinex + "/dravna.json.tmp-482913-7",
                       fs::file_time_type::clock::now() - std::chrono::seconds(61));
    // These share the .tmp- suffix but lack either the pid-and-counter form or the manifest's own
    // name, so the load must leave them.
    test::writeText(bepinex + "/dravna.json.tmp-notes", "mine");
    test::writeText(bepinex + "/LogOutput.log.tmp-1-2", "the loader's");
    // The load still reads the intact manifest, not the cut temporary.
    EXPECT_EQ(loadManifest(dir.path()).Packages["Ns-A"].Version, "1.0.0");
    EXPECT_FALSE(fs::exists(bepinex + "/dravna.json.tmp-482913-7"));
    EXPECT_TRUE(fs::exists(bepinex + "/dravna.json.tmp-notes"));
    EXPECT_TRUE(fs::exists(bepinex + "/LogOutput.log.tmp-1-2"));
}

// A damaged manifest is the only record of what was installed: every entry
// that came whole and decodes stays, the first save keeps the original beside
// it, and installs go on.
class DamagedManifest : public test::AppFixture {
protected:
    // Starts the app with the widget game bound to the fixture folder under the id g, with an
    // empty Game.exe present, and offers Ns-N 1.0.0 holding plugins/n.dll for the tests to
    // install.
    DamagedManifest() {
        List<Game> games;
        games.add(test::widgetGame());
        test::writeText(folder + "/Game.exe", "");
        start(games, {{"g", folder}});
        repo.add({"Ns", "N", "1.0.0", {}, test::zipBytes({{"plugins/n.dll", "n"}})});
    }
    // Names in BepInEx that start with dravna.json.damaged-, the copies saves leave of damaged
    // manifests.
    std::vector<std::string> copies() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder + "/BepInEx"))
            if (e.path().filename().string().starts_with("dravna.json.damaged-")) names.push_back(e.path().filename().string());
        return names;
    }
};

// Package names in the map's iteration order; the tests compare them with sorted lists.
std::vector<std::string> namesOf(const Manifest& m) {
    std::vector<std::string> names;
    for (const auto& [name, pkg] : m.Packages) names.push_back(name);
    return names;
}

// Each case states the entries that must survive: an entry survives only if its text closed and it
// decodes, a mistyped entry is dropped while later ones still load, and decoding stops at the
// first syntax error.
TEST_F(DamagedManifest, KeepsEveryWholeEntryThatDecodesAndACopyOfItself) {
    const std::string a = R"("A-A":{"version":"1","files":["BepInEx/plugins/A-A/a.dll"],"explicit":true})";
    const std::string b = R"("B-B":{"version":"2","files":["BepInEx/plugins/B-B/b.dll"],"dirs":["BepInEx/plugins/B-B"]})";
    const std::string c = R"("C-C":{"version":"3","installed":"2026-03-01T09:00:00Z","deps":["A-A"]})";
    const std::string whole = R"({"packages":{)" + a + "," + b + "," + c + "}}";
    Manifest intact;
    // The undamaged document is the reference each survivor is compared with.
    ASSERT_TRUE(decodeJson(whole, intact));
    // Every cut case starts with A-A and its comma, so A-A is whole in each.
    const std::string cutB = R"({"packages":{)" + a + ",";
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> kept;
    } cases[] = {
        {"an entry of a wrong type",
         R"({"packages":{)" + a + R"(,"B-B":{"version":5},)" + c + "}}", {"A-A", "C-C"}},
        {"a wrong list inside an entry", R"({"packages":{"B-B":{"files":"x"},)" + c + "}}", {"C-C"}},
        {"cut inside a key", cutB + R"("B-)", {"A-A"}},
        {"cut after a key", cutB + R"("B-B":)", {"A-A"}},
        // B-B would decode, but the files after the cut would be missing from it.
        {"cut inside an entry after a whole field", cutB + R"("B-B":{"version":"2",)", {"A-A"}},
        {"cut inside a list of an entry", cutB + R"("B-B":{"version":"2","files":["BepInEx/plu)", {"A-A"}},
        {"cut between entries", cutB, {"A-A"}},
        {"cut right after an entry", R"({"packages":{)" + a + "," + b, {"A-A", "B-B"}},
        {"cut before the last brace", whole.substr(0, whole.size() - 1), {"A-A", "B-B", "C-C"}},
        {"cut inside a letter of two bytes", cutB + "\"B-B\":{\"version\":\"\xD0", {"A-A"}},
        {"a missing comma between entries", R"({"packages":{)" + a + " " + b + "," + c + "}}", {"A-A"}},
        {"garbage after the document", whole + "\n}garbage", {"A-A", "B-B", "C-C"}},
        {"a doubled comma", R"({"packages":{)" + a + ",,}}", {"A-A"}},
        {"a wrong type and a syntax error later",
         R"({"packages":{)" + a + R"(,"B-B":{"version":5},)" + c + R"(,"D-D":{"version":"4"} "E-E":{}}})",
         {"A-A", "C-C", "D-D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing BepInEx resets the case, including the copy the previous case's install left.
        fs::remove_all(folder + "/BepInEx");
        const std::string path = manifestPath(folder);
        test::writeText(path, c.text);
        const Manifest m = loadManifest(folder);
        ASSERT_EQ(namesOf(m), c.kept);
        // What survives reads exactly as it does from the whole file.
        for (const auto& [name, pkg] : m.Packages) {
            // D-D does not appear in the undamaged document, so it has nothing to compare with.
            if (!intact.Packages.contains(name)) continue;
            EXPECT_EQ(encodeJson(pkg), encodeJson(intact.Packages.at(name))) << name;
        }

        // Installing forces the first save after the damaged load, which writes the survivors plus
        // Ns-N.
        const auto installed = app.Install("g", "Ns-N");
        ASSERT_TRUE(installed) << installed.error().message();
        Manifest saved;
        ASSERT_TRUE(decodeJson(test::readText(path), saved));
        std::vector<std::string> expected = c.kept;
        expected.push_back("Ns-N");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesOf(saved), expected);
        for (const auto& name : c.kept) EXPECT_EQ(encodeJson(saved.Packages.at(name)), encodeJson(m.Packages.at(name)));
        auto kept = copies();
        ASSERT_EQ(kept.size(), 1u);
        // The copy holds the damaged text exactly as it was written, not a re-encoding.
        EXPECT_EQ(test::readText(folder + "/BepInEx/" + kept[0]), c.text);

        // A later damage gets a copy of its own and never overwrites the first.
        test::writeText(path, "{");
        ASSERT_TRUE(saveManifest(folder, saved));
        EXPECT_EQ(test::readText(folder + "/BepInEx/" + kept[0]), c.text);
        EXPECT_EQ(copies().size(), 2u);
        // That save wrote the whole manifest, so loading again gives every expected name despite
        // the brace it replaced.
        EXPECT_EQ(namesOf(loadManifest(folder)), expected);
    }
}

// A plain file where BepInEx should be makes the save fail with a message naming BepInEx, and the
// file keeps its content.
TEST(Manifest, AFolderThatCannotBeMadeIsTheError) {
    test::TempDir game;
    test::writeText(game / "BepInEx", "a file where the folder should be");
    auto r = saveManifest(game.path(), Manifest{});
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message().find("BepInEx"), std::string::npos) << r.error().message();
    EXPECT_EQ(test::readText(game / "BepInEx"), "a file where the folder should be");
}

}  // namespace
}  // namespace dravna
