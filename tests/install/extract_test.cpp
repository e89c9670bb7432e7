/*
 * Tests how extractPackage maps a package zip into a game folder under the rules of widgetGame(),
 * and how moveStagedFiles then puts the staged files in place. The fixture's extract() writes the
 * entries as a zip and extracts them into a stage folder. It moves files into the game folder only
 * after extraction succeeded, so a refused archive leaves the game folder untouched. The returned
 * InstalledPkg lists Files and Dirs relative to the game folder. The cases cover where each kind
 * of entry lands, files the player already has, paths that leave their folder, the loader pack
 * with its Doorstop settings, and damaged or unreadable archives.
 */
#include "install/extract.h"
#include "base/doorstop.h"
#include "install/staging.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "game_rules.h"
#include "support/test_support.h"
#include "zip_builder.h"

namespace dravna::test {
namespace {

namespace fs = std::filesystem;

// The package's own folder under plugins, for the default full name Author-Widget.
const std::string kExtractPlugins = "BepInEx/plugins/Author-Widget";

class ExtractTest : public ::testing::Test {
protected:
    // Unpacks into the staging folder and, when that worked, moves the files in.
    Result<InstalledPkg> extract(const std::vector<ZipEntry>& entries, const std::string& fullName = "Author-Widget") {
        writeZip(temp / "pkg.zip", entries);
        return extractFile(temp / "pkg.zip", fullName);
    }
    Result<InstalledPkg> extractFile(const std::string& archive, const std::string& fullName = "Author-Widget") {
        auto pkg = extractPackage(game, folder, fullName, archive, stage);
        // Staged files are moved in only after extraction succeeded.
        if (pkg) DRAVNA_TRY(moveStagedFiles(stage, folder, *pkg));
        return pkg;
    }
    std::string file(const std::string& rel) const { return readText(folder + "/" + rel); }
    bool exists(const std::string& rel) const { return fs::exists(folder + "/" + rel); }

    TempDir temp;
    std::string folder = temp / "game";
    std::string stage = temp / "stage";
    // A copy per test, so a test can change its loader's Root.
    Game game = widgetGame();
};

// A mix of entries, roughly one per mapping rule, traced in TheWorkedExampleEntryByEntry.
std::vector<ZipEntry> widgetArchive() {
    return {
        {"plugins/", "", false, true},
        {"manifest.json", "{}"},
        {"README.md", "readme"},
        {"docs/README.md", "docs"},
        {"plugins/Widget.dll", "widget", true},
        {"BepInEx\\plugins\\Widget\\Extra.dll", "extra"},
        {"config/Widget.cfg", "config one"},
        {"Widget.cfg", "config two"},
        {"Widget.Hooks.mm.dll", "hooks"},
        {"extra/Hooks/X.mm.dll", "x"},
        {"lib/Dep.dll", "dep", true},
        {"patchers/P.dll", "p"},
        {"LICENSE", "license"},
    };
}

TEST_F(ExtractTest, TheWorkedExampleEntryByEntry) {
    auto pkg = extract(widgetArchive());
    ASSERT_TRUE(pkg) << pkg.error().message();
    // Worked mapping: plugins/Widget.dll goes to the top of the package folder, and the backslash
    // path under BepInEx\plugins keeps its Widget folder. config/Widget.cfg wins over the later
    // root Widget.cfg. Every *.mm.dll lands flat in monomod/Author-Widget, and patchers/P.dll goes
    // to patchers/Author-Widget. lib/, docs/ and LICENSE stay under the package folder with their
    // paths.
    EXPECT_EQ(pkg->Files, (List<std::string>{kExtractPlugins + "/docs/README.md", kExtractPlugins + "/Widget.dll",
                                             kExtractPlugins + "/Widget/Extra.dll", "BepInEx/config/Widget.cfg",
                                             "BepInEx/monomod/Author-Widget/Widget.Hooks.mm.dll",
                                             "BepInEx/monomod/Author-Widget/X.mm.dll", kExtractPlugins + "/lib/Dep.dll",
                                             "BepInEx/patchers/Author-Widget/P.dll", kExtractPlugins + "/LICENSE"}));
    // Dirs names the three folders made for this package; BepInEx/config is not among them.
    EXPECT_EQ(pkg->Dirs, (List<std::string>{"BepInEx/monomod/Author-Widget", "BepInEx/patchers/Author-Widget",
                                            kExtractPlugins}));
    EXPECT_EQ(file(kExtractPlugins + "/docs/README.md"), "docs");
    EXPECT_EQ(file(kExtractPlugins + "/Widget/Extra.dll"), "extra");
    EXPECT_EQ(file(kExtractPlugins + "/lib/Dep.dll"), "dep");
    EXPECT_EQ(file("BepInEx/config/Widget.cfg"), "config one");
    // manifest.json and the top-level README.md are not installed, while docs/README.md is.
    EXPECT_FALSE(exists("manifest.json") || exists(kExtractPlugins + "/manifest.json") || exists(kExtractPlugins + "/README.md"));
    EXPECT_EQ(pkg->Version, "");
    EXPECT_NE(pkg->Installed, Timestamp{});
}

// A config file the player already has keeps its text, and the package does not claim it in Files.
TEST_F(ExtractTest, AnExistingConfigurationFileIsNeitherWrittenNorListed) {
    writeText(folder + "/BepInEx/config/Widget.cfg", "edited by the user");
    auto pkg = extract(widgetArchive());
    ASSERT_TRUE(pkg) << pkg.error().message();
    EXPECT_EQ(file("BepInEx/config/Widget.cfg"), "edited by the user");
    EXPECT_EQ(std::count(pkg->Files.begin(), pkg->Files.end(), "BepInEx/config/Widget.cfg"), 0);
}

TEST_F(ExtractTest, AnEntryLeavingTheGameFolderStopsTheExtraction) {
    auto entries = widgetArchive();
    entries.push_back({"../../../../outside.dll", "evil"});
    auto pkg = extract(entries);
    ASSERT_FALSE(pkg);
    // The message names the entry as ../outside.dll, not as it is written in the archive.
    EXPECT_EQ(pkg.error().message(), "недопустимый путь в архиве: ../outside.dll");
    EXPECT_FALSE(fs::exists(temp / "outside.dll"));
}

// Found by fuzzing: an entry named ".." became a file in place of the plugins
// folder, and "x/../../Other/a.dll" landed in another package's folder.
TEST_F(ExtractTest, AnEntryClimbingOutOfItsFolderStopsTheExtraction) {
    for (const std::string name : {"..", "x/../../Other-Package/a.dll", "plugins/../config/a.cfg",
                                   "config/../../winhttp.dll", "patchers/.."}) {
        auto pkg = extract({{"plugins/ok.dll", "ok"}, {name, "evil"}});
        ASSERT_FALSE(pkg) << name;
        EXPECT_EQ(pkg.error().message(), "недопустимый путь в архиве: " + name);
    }
    // Nothing of a refused archive lands, not even the entries before the bad one.
    EXPECT_FALSE(exists("BepInEx"));
    // The config/../../winhttp.dll case wrote nothing into the game folder either.
    EXPECT_FALSE(exists("winhttp.dll"));
    // A detour that stays inside the package's folder is no climb.
    auto pkg = extract({{"x/../plugins/y.dll", "y"}});
    ASSERT_TRUE(pkg) << pkg.error().message();
    // x/../plugins/y.dll cleans to plugins/y.dll and installs just as that entry would.
    EXPECT_EQ(pkg->Files, (List<std::string>{kExtractPlugins + "/y.dll"}));
}

// Found by fuzzing: an empty package name made the whole plugins folder the
// package's own folder, so removing the package would remove every plugin.
TEST_F(ExtractTest, APackageNameThatIsNoFolderNameIsRefused) {
    // An empty name, dot names, paths and backslashes are each refused; the message quotes the
    // name through quoteText.
    for (const std::string name : {"", ".", "..", "Ns-A/../..", "Ns\\A", "/Ns-A"}) {
        auto pkg = extract({{"plugins/a.dll", "a"}}, name);
        ASSERT_FALSE(pkg) << name;
        EXPECT_EQ(pkg.error().message(), "неверное имя пакета " + quoteText(name));
    }
    EXPECT_FALSE(exists("BepInEx"));
}

TEST_F(ExtractTest, SameTargetTwice) {
    auto pkg = extract({{"plugins/x.dll", "one"}, {"BepInEx/plugins/x.dll", "two"}, {"config/a.cfg", "one"},
                        {"a.cfg", "two"}});
    ASSERT_TRUE(pkg) << pkg.error().message();
    // For plugins, the later entry overwrites the earlier one and the target is listed twice. For
    // config, the first entry wins, and the root a.cfg maps to the same BepInEx/config/a.cfg
    // without being listed again.
    EXPECT_EQ(pkg->Files, (List<std::string>{kExtractPlugins + "/x.dll", kExtractPlugins + "/x.dll", "BepInEx/config/a.cfg"}));
    EXPECT_EQ(file(kExtractPlugins + "/x.dll"), "two");
    EXPECT_EQ(file("BepInEx/config/a.cfg"), "one");
}

// The full name matches the loader in any case (loader-pack here, Loader-Pack below), and so does
// the root, so loaderpack/extra.txt lands as extra.txt.
TEST_F(ExtractTest, TheLoaderPackUnpacksItsRootIntoTheGameFolder) {
    writeText(folder + "/doorstop_config.ini", "enabled=false");
    auto pkg = extract({{"LoaderPack/", "", false, true},
                        {"LoaderPack/proxy.dll", "proxy"},
                        {"LoaderPack/doorstop_config.ini", "enabled=true"},
                        {"LoaderPack/BepInEx/core/Loader.dll", "loader"},
                        {"LoaderPack/BepInEx/config/Loader.cfg", "cfg"},
                        {"loaderpack/extra.txt", "extra"},
                        {"manifest.json", "{}"},
                        {"icon.png", "png"},
                        {"README.md", "readme"}},
                       "loader-pack");
    ASSERT_TRUE(pkg) << pkg.error().message();
    // Only entries under the root are installed, with the root stripped; manifest.json, icon.png
    // and README.md outside it are dropped.
    EXPECT_EQ(pkg->Files, (List<std::string>{"proxy.dll", "BepInEx/core/Loader.dll", "BepInEx/config/Loader.cfg",
                                             "extra.txt"}));
    // The loader gets no package folder, so Dirs is null rather than an empty list.
    EXPECT_TRUE(pkg->Dirs.isNull());
    // The existing doorstop_config.ini is in a form that cannot be told, so it stays and is not
    // listed.
    EXPECT_EQ(file("doorstop_config.ini"), "enabled=false");
    EXPECT_EQ(file("BepInEx/core/Loader.dll"), "loader");
    EXPECT_FALSE(exists("manifest.json") || exists("README.md") || exists("LoaderPack"));

    // A second run keeps the configuration it wrote the first time.
    writeText(folder + "/BepInEx/config/Loader.cfg", "edited");
    auto again = extract({{"LoaderPack/BepInEx/config/Loader.cfg", "cfg"}}, "Loader-Pack");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->Files.empty());
    EXPECT_EQ(file("BepInEx/config/Loader.cfg"), "edited");
}

// Spellings of the kept files that clean to them are kept files too.
TEST_F(ExtractTest, TheLoaderKeepsThePlayersFilesHoweverThePackSpellsThem) {
    // Dot segments, detours and doubled slashes inside the path all clean to the kept files. A
    // doubled slash right after the root leaves an absolute path, and that is refused.
    for (const std::string name : {"LoaderPack/./doorstop_config.ini", "LoaderPack/x/../BepInEx/config/BepInEx.cfg",
                                   "LoaderPack/BepInEx//config/BepInEx.cfg", "LoaderPack/BepInEx/./config/BepInEx.cfg",
                                   "LoaderPack//doorstop_config.ini"}) {
        SCOPED_TRACE(name);
        writeText(folder + "/doorstop_config.ini", "[General]\nenabled = false\ntarget_assembly=x\n");
        writeText(folder + "/BepInEx/config/BepInEx.cfg", "mine");
        auto pkg = extract({{"LoaderPack/winhttp.dll", "proxy"}, {name, "[General]\nenabled = true\ntarget_assembly=y\n"}},
                           "Loader-Pack");
        if (name.starts_with("LoaderPack//")) {
            ASSERT_FALSE(pkg);
            EXPECT_EQ(pkg.error().message(), "недопустимый путь в архиве: /doorstop_config.ini");
        } else {
            ASSERT_TRUE(pkg) << pkg.error().message();
            EXPECT_EQ(pkg->Files, List<std::string>{"winhttp.dll"});
        }
        // Whether the archive was refused or installed, both of the player's files keep their
        // text.
        EXPECT_EQ(file("doorstop_config.ini"), "[General]\nenabled = false\ntarget_assembly=x\n");
        EXPECT_EQ(file("BepInEx/config/BepInEx.cfg"), "mine");
    }
}

// Doorstop 3 and 4 cannot read each other's settings: a player's file of the
// other generation gives way to the pack's, which takes the player's switch.
TEST_F(ExtractTest, TheLoaderBringsItsOwnDoorstopFormWithThePlayersSwitch) {
    // Doorstop 3 and Doorstop 4 settings forms, both switched on.
    const std::string v3 = "[UnityDoorstop]\nenabled=true\ntargetAssembly=BepInEx\\core\\BepInEx.Preloader.dll\n";
    const std::string v4 = "[General]\nenabled = true\ntarget_assembly=BepInEx\\core\\BepInEx.Preloader.dll\n";
    // off() turns a form's switch off through withModsEnabled.
    auto off = [](std::string text) { return withModsEnabled(std::move(text), false); };
    // had is the player's file, pack is the pack's, after is what the game folder holds
    // afterwards, and listed says whether doorstop_config.ini appears in Files.
    const struct {
        std::string had, pack, after;
        bool listed;
    } cases[] = {
        {off(v3), v4, off(v4), true},  // a Doorstop 4 pack over Doorstop 3 files
        {off(v4), v3, off(v3), true},  // and the other way round
        {v3, v4, v4, true},
        {off(v4) + "# mine\n", v4, off(v4) + "# mine\n", false},  // same generation: the player's file stays
        {"enabled=false\n", v4, "enabled=false\n", false},         // a form we cannot tell: left alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.had + " <- " + c.pack);
        writeText(folder + "/doorstop_config.ini", c.had);
        auto pkg = extract({{"LoaderPack/doorstop_config.ini", c.pack}, {"LoaderPack/winhttp.dll", "proxy"}},
                           "Loader-Pack");
        ASSERT_TRUE(pkg) << pkg.error().message();
        EXPECT_EQ(file("doorstop_config.ini"), c.after);
        // The pack lists doorstop_config.ini first, so whenever it is installed it is
        // Files.front().
        EXPECT_EQ(pkg->Files.front() == "doorstop_config.ini", c.listed);
    }
}

// The whole archive is the loader when its root is empty; a root that holds
// nothing is a broken pack, not an install that did nothing.
TEST_F(ExtractTest, ALoaderRootThatIsEmptyOrMissing) {
    // An empty root makes the whole archive the loader; manifest.json is still left out.
    game.Modloaders[0].Root = "";
    auto pkg = extract({{"manifest.json", "{}"}, {"winhttp.dll", "proxy"}, {"BepInEx/core/BepInEx.dll", "core"}},
                       "Loader-Pack");
    ASSERT_TRUE(pkg) << pkg.error().message();
    EXPECT_EQ(pkg->Files, (List<std::string>{"winhttp.dll", "BepInEx/core/BepInEx.dll"}));
    EXPECT_EQ(file("BepInEx/core/BepInEx.dll"), "core");
    EXPECT_FALSE(exists("manifest.json"));
    game.Modloaders[0].Root = "LoaderPack";
    // With the root restored, an archive without LoaderPack/ is a damaged-archive error.
    pkg = extract({{"Other/winhttp.dll", "proxy"}, {"icon.png", "png"}}, "Loader-Pack");
    ASSERT_FALSE(pkg);
    EXPECT_EQ(pkg.error().message(), "архив повреждён: в нём нет файлов BepInEx");
}

TEST_F(ExtractTest, RefusesZipSlipEntries) {
    // Each message gives the target after the root is stripped and backslashes become slashes:
    // LoaderPack/C:\evil.txt gives C:/evil.txt.
    for (const auto& [name, target] : std::vector<std::pair<std::string, std::string>>{
             {"LoaderPack/../../evil.txt", "../../evil.txt"},
             {"LoaderPack//abs/evil.txt", "/abs/evil.txt"},
             {"LoaderPack/C:\\evil.txt", "C:/evil.txt"},
         }) {
        auto pkg = extract({{"LoaderPack/ok.txt", "ok"}, {name, "evil"}}, "Loader-Pack");
        ASSERT_FALSE(pkg) << name;
        EXPECT_EQ(pkg.error().message(), "недопустимый путь в архиве: " + target);
    }
    // Nothing was written inside temp, beside it, or at the absolute path.
    EXPECT_FALSE(fs::exists(temp / "evil.txt"));
    EXPECT_FALSE(fs::exists(fs::path(temp.path()).parent_path() / "evil.txt"));
    EXPECT_FALSE(fs::exists("/abs/evil.txt"));
}

TEST_F(ExtractTest, ArchivesThatCannotBeOpened) {
    std::string bytes = zipBytes(widgetArchive());
    // Three ways to fail opening: the last 40 bytes cut off, plain text, and no file at all.
    writeText(temp / "truncated.zip", bytes.substr(0, bytes.size() - 40));
    writeText(temp / "text.zip", "not a zip at all, just some text that is long enough");
    for (const std::string name : {"truncated.zip", "text.zip", "absent.zip"}) {
        auto pkg = extractFile(temp / name);
        ASSERT_FALSE(pkg) << name;
        EXPECT_TRUE(pkg.error().message().starts_with("архив повреждён: ")) << pkg.error().message();
        ASSERT_NE(pkg.error().cause(), nullptr);
        // Each message is the prefix followed by the cause's own message, so the cause's text
        // reaches the user unchanged.
        EXPECT_EQ(pkg.error().message(), "архив повреждён: " + pkg.error().cause()->message());
    }
    EXPECT_EQ(extractFile(temp / "text.zip", "A-B").error().message(),
              "архив повреждён: это не zip-архив");
    // No case created the game folder.
    EXPECT_FALSE(fs::exists(folder));
}

// Flips one byte of a stored entry's data, so only its checksum tells.
TEST_F(ExtractTest, AChecksumMismatchIsADamagedArchive) {
    const std::string data(1000, 'A');
    std::string bytes = zipBytes({{"plugins/a.dll", data, true}});
    // The entry is stored, so its 1000 bytes sit unchanged in the zip and byte 500 of them can be
    // flipped in place. The length still matches and only the checksum differs.
    bytes[bytes.find(data) + 500] = 'B';
    writeText(temp / "bad.zip", bytes);
    auto pkg = extractFile(temp / "bad.zip");
    ASSERT_FALSE(pkg);
    EXPECT_EQ(pkg.error().message(), "архив повреждён: " + kExtractPlugins + "/a.dll: не совпадает контрольная сумма");
}

// Declares one byte more, or one less, than the deflated data holds, in
// both headers, so the checksum still matches.
TEST_F(ExtractTest, ALengthMismatchIsADamagedArchive) {
    const std::string data(5000, 'q');
    for (const int delta : {1, -1}) {
        std::string bytes = zipBytes({{"plugins/a.dll", data}});
        auto patch = [&](size_t at) {
            // Reads a little-endian 32-bit size and checks that it equals 5000 before adding
            // delta, so the patch is known to hit the right field.
            uint32_t size = uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8 | uint8_t(bytes[at + 2]) << 16 |
                            uint32_t(uint8_t(bytes[at + 3])) << 24;
            ASSERT_EQ(size, data.size());
            size += delta;
            for (int i = 0; i < 4; ++i) bytes[at + i] = char(size >> (8 * i));
        };
        // In the zip format, offset 22 of the local header and offset 24 of the central directory
        // header hold the uncompressed size; with a single entry, find() hits that entry's
        // headers.
        patch(bytes.find("PK\x03\x04") + 22);
        patch(bytes.find("PK\x01\x02") + 24);
        writeText(temp / "bad.zip", bytes);
        auto pkg = extractFile(temp / "bad.zip");
        ASSERT_FALSE(pkg) << delta;
        EXPECT_TRUE(pkg.error().message().starts_with("архив повреждён: " + kExtractPlugins + "/a.dll: "))
            << pkg.error().message();
    }
}

TEST_F(ExtractTest, ADestinationThatCannotBeWrittenNamesTheTarget) {
    // A folder sits where a.dll should go, so writing the file fails.
    fs::create_directories(folder + "/" + kExtractPlugins + "/a.dll");
    auto pkg = extract({{"plugins/a.dll", "x"}});
    ASSERT_FALSE(pkg);
    // The message names the target relative to the game folder, ends with the fixed hint, and
    // carries a cause.
    EXPECT_TRUE(pkg.error().message().starts_with("не удалось записать " + kExtractPlugins + "/a.dll: "));
    EXPECT_TRUE(pkg.error().message().ends_with(" (закройте игру и попробуйте ещё раз)"));
    ASSERT_NE(pkg.error().cause(), nullptr);
}

}  // namespace
}  // namespace dravna::test
