#include "discovery/steam.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/text.h"
#include "discovery/probes.h"
#include "discovery/steam_tree.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;
using test::writeText;

struct Probe {
    RegistryRoot root;
    const char* key;
    const char* value;
};
const Probe kProbes[] = {
    {RegistryRoot::CurrentUser, "Software\\Valve\\Steam", "SteamPath"},
    {RegistryRoot::CurrentUser, "Software\\Valve\\Steam", "InstallPath"},
    {RegistryRoot::CurrentUser, "SOFTWARE\\WOW6432Node\\Valve\\Steam", "SteamPath"},
    {RegistryRoot::CurrentUser, "SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath"},
    {RegistryRoot::LocalMachine, "Software\\Valve\\Steam", "SteamPath"},
    {RegistryRoot::LocalMachine, "Software\\Valve\\Steam", "InstallPath"},
    {RegistryRoot::LocalMachine, "SOFTWARE\\WOW6432Node\\Valve\\Steam", "SteamPath"},
    {RegistryRoot::LocalMachine, "SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath"},
};

struct SteamTest : ::testing::Test {
    test::TempDir dir;
    test::FakeMachine machine;
    SteamTest() {
        machine.environment.home = dir / "home";
        machine.environment.data = dir / "home/.local/share";
    }
    Platform platform() { return machine.platform(); }
    void setProbe(int i, const std::string& value) {
        const auto& p = kProbes[i];
        machine.registry.values[{p.root, p.key, p.value}] = value;
    }
    // Steam at a registry-named folder with the given library list.
    std::string steamWithLibraries(const std::string& vdf) {
        const std::string root = dir / "Steam";
        setProbe(0, root);
        writeText(root + "/steamapps/libraryfolders.vdf", vdf);
        return root;
    }
};

TEST_F(SteamTest, RegistryProbesRunInOrderOpeningEachKeyOnce) {
    for (int first = 0; first < 8; ++first) {
        machine.registry.values.clear();
        machine.registry.openedKeys.clear();
        for (int i = first; i < 8; ++i) setProbe(i, "/steam/probe" + std::to_string(i) + "/");
        EXPECT_EQ(steamRoot(platform()), nativeClean("/steam/probe" + std::to_string(first))) << first;
        // Both values of a key come from one opening; later keys stay closed.
        ASSERT_EQ(machine.registry.openedKeys.size(), size_t(first / 2 + 1)) << first;
        const auto& last = kProbes[first];
        EXPECT_EQ(machine.registry.openedKeys.back(),
                  (last.root == RegistryRoot::CurrentUser ? "HKCU\\" : "HKLM\\") + std::string(last.key));
    }
}

TEST_F(SteamTest, EmptyValuesArePassedOverAndTheFolderIsNotTested) {
    setProbe(0, "");
    setProbe(1, "/gone//Steam/./");
    const std::string cleaned = nativeClean("/gone/Steam");
    EXPECT_EQ(steamRoot(platform()), cleaned);
    EXPECT_EQ(steamLibraries(platform()), std::vector<std::string>{cleaned});
    EXPECT_EQ(findSteamGame(platform(), "10", "Ten", {"Ten.exe"}), "");
}

// The Linux places; the Windows ones are proven on Windows itself.
#ifndef _WIN32
TEST_F(SteamTest, DefaultFoldersAreTriedInOrderFirstExistingWins) {
    const std::string flatpak = dir / "home/.var/app/com.valvesoftware.Steam/.local/share/Steam";
    const std::string xdg = dir / "home/.local/share/Steam";
    const std::string dotSteam = dir / "home/.steam/steam";
    const std::string snap = dir / "home/snap/steam/common/.local/share/Steam";
    EXPECT_EQ(steamRoot(platform()), "");
    EXPECT_TRUE(steamLibraries(platform()).empty());
    fs::create_directories(snap);
    EXPECT_EQ(steamRoot(platform()), snap);
    // A file in the first place is not a Steam folder.
    writeText(dotSteam, "not a folder");
    fs::create_directories(flatpak);
    EXPECT_EQ(steamRoot(platform()), flatpak);
    fs::create_directories(xdg);
    EXPECT_EQ(steamRoot(platform()), xdg);
    machine.environment.data = dir / "elsewhere";
    EXPECT_EQ(steamRoot(platform()), flatpak);
    fs::remove(dotSteam);
    fs::create_directories(dotSteam);
    EXPECT_EQ(steamRoot(platform()), dotSteam);
    // Nothing is kept between calls.
    fs::remove_all(dotSteam);
    EXPECT_EQ(steamRoot(platform()), flatpak);
}
#endif

TEST_F(SteamTest, LibrariesFollowTheFileWithoutRepeats) {
    const std::string root = dir / "Steam";
    const std::string vdf = test::libraryFoldersVdf({
        root + "/",                         // the root again, trailing separator
        "/mnt/Games/SteamLibrary",
        "/MNT/games//steamlibrary",         // same under case folding and cleaning
        "E:\\Games\\SteamNVME",             // doubled in the file, single in the list
        "/mnt/Игры/Steam",
        "/mnt/ИГРЫ/STEAM/.",
        "\\\\nas\\share",                   // four backslashes in the file become two
    });
    steamWithLibraries(vdf);
    EXPECT_EQ(steamLibraries(platform()),
              (std::vector<std::string>{root, nativeClean("/mnt/Games/SteamLibrary"), "E:\\Games\\SteamNVME",
                                        nativeClean("/mnt/Игры/Steam"), "\\\\nas\\share"}));
}

TEST_F(SteamTest, SampleLibraryFilesOfEveryShape) {
    struct Case {
        const char* fixture;
        std::vector<std::string> added;
    } cases[] = {
        {"libraryfolders.vdf.new-format", {"C:\\Program Files (x86)\\Steam", "E:\\Games\\SteamNVME"}},
        {"libraryfolders.vdf.new-format-linux", {"/home/container/Steam"}},
        // Numbered keys of the old shape name nothing the pattern sees.
        {"libraryfolders.vdf.old-format", {}},
    };
    for (const auto& c : cases) {
        const std::string root = steamWithLibraries(test::readText(test::fixture(c.fixture)));
        std::vector<std::string> expected{root};
        for (const auto& added : c.added) expected.push_back(nativeClean(added));
        EXPECT_EQ(steamLibraries(platform()), expected) << c.fixture;
    }
}

TEST_F(SteamTest, AnUnreadableLibraryFileLeavesTheRootAlone) {
    const std::string root = dir / "Steam";
    setProbe(0, root);
    fs::create_directories(root + "/steamapps/libraryfolders.vdf");  // a folder, not a file
    EXPECT_EQ(steamLibraries(platform()), std::vector<std::string>{root});
}

// ~/.steam/steam is a Linux link.
#ifndef _WIN32
TEST_F(SteamTest, AFolderReachedThroughALinkIsListedOnce) {
    const std::string real = dir / "home/.local/share/Steam";
    fs::create_directories(dir / "home/.steam");
    fs::create_directories(real);
    fs::create_directory_symlink(real, dir / "home/.steam/steam");
    writeText(real + "/steamapps/libraryfolders.vdf", test::libraryFoldersVdf({real, "/mnt/lib"}));
    EXPECT_EQ(steamLibraries(platform()), (std::vector<std::string>{dir / "home/.steam/steam", "/mnt/lib"}));
}

// Linux names are bytes: folders whose names are not UTF-8 are still found.
TEST_F(SteamTest, NamesThatAreNotUtf8StillMatch) {
    const std::string library = dir / "lib\xff\xfe";
    const std::string root = steamWithLibraries(test::libraryFoldersVdf({library}));
    EXPECT_EQ(steamLibraries(platform()), (std::vector<std::string>{root, library}));
    test::writeAppManifest(library, "10", "4", "Caf\xe9 \xd0");
    const std::string game = test::writeGameFolder(library, "Caf\xe9 \xd0", {});
    EXPECT_EQ(findSteamGame(platform(), "10", "", {}), game);
}
#endif

TEST_F(SteamTest, BackslashPairsCollapseLeftToRight) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"a\\\\b", "a\\b"}, {"\\\\\\\\x", "\\\\x"}, {"a\\\\\\b", "a\\\\b"}, {"a\\b", "a\\b"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(collapseBackslashPairs(c.in), c.out) << c.in;
}

// Two libraries: the root and "Lib2", with manifests of every kind.
struct SteamGameTest : SteamTest {
    std::string lib1 = dir / "Steam", lib2 = dir / "Lib2";
    static std::string common(const std::string& library, const std::string& game) {
        return nativeJoin({library, "steamapps", "common", game});
    }
    SteamGameTest() {
        steamWithLibraries(test::libraryFoldersVdf({lib1, lib2}));
        test::writeAppManifest(lib1, "10", "4", "Ten");
        test::writeGameFolder(lib1, "Ten", {"Ten.exe"});
        test::writeAppManifest(lib1, "20", "6", "Twenty");
        test::writeGameFolder(lib1, "Twenty", {});
        test::writeAppManifest(lib1, "30", "2", "Thirty");
        test::writeGameFolder(lib1, "Thirty", {"Thirty.exe"});
        test::writeGameFolder(lib2, "Thirty", {"Thirty.exe"});
        test::writeAppManifest(lib1, "40", "1026", "Forty");
        test::writeGameFolder(lib1, "Forty", {"Forty.exe"});
        test::writeGameFolder(lib2, "FortyCat", {"Forty.exe"});
        test::writeAppManifest(lib1, "50", "4", "Missing");
        test::writeGameFolder(lib1, "Fifty", {"bin/Fifty.exe"});
        test::writeAppManifest(lib1, "60", "", "Sixty");
        test::writeGameFolder(lib1, "Sixty", {});
        test::writeAppManifest(lib2, "70", "4", "Seventy");
        test::writeGameFolder(lib2, "Seventy", {});
        test::writeGameFolder(lib1, "SeventyCat", {"Seventy.exe"});
        test::writeGameFolder(lib1, "Eighty", {"Eighty.exe/x"});
        test::writeAppManifest(lib2, "90", "18446744073709551620", "Ninety");
        test::writeGameFolder(lib2, "Ninety", {});
        test::writeGameFolder(lib2, "NoId", {"a.exe", "b.exe"});
    }
};

TEST_F(SteamGameTest, FindsTheFolderByManifestThenByCatalogue) {
    const struct {
        const char* id;
        const char* folder;
        List<std::string> exe;
        std::string expected;
    } cases[] = {
        {"10", "", {}, common(lib1, "Ten")},
        // The manifest's folder needs no executable.
        {"20", "Twenty", {"Twenty.exe"}, common(lib1, "Twenty")},
        // Without the installed bit the library is passed over, its catalogue folder too.
        {"30", "Thirty", {"Thirty.exe"}, common(lib2, "Thirty")},
        {"40", "Forty", {"Forty.exe"}, ""},
        {"40", "FortyCat", {"Forty.exe"}, common(lib2, "FortyCat")},
        // A manifest naming a missing folder falls through to the catalogue's folder.
        {"50", "Fifty", {"Fifty.exe", "bin/Fifty.exe"}, common(lib1, "Fifty")},
        {"50", "Fifty", {"Fifty.exe"}, ""},
        {"60", "", {}, common(lib1, "Sixty")},
        // An earlier library wins even by its catalogue folder.
        {"70", "SeventyCat", {"Seventy.exe"}, common(lib1, "SeventyCat")},
        {"70", "", {}, common(lib2, "Seventy")},
        // A folder named like the executable is not the executable.
        {"80", "Eighty", {"Eighty.exe"}, ""},
        // Only the last digits of a long state number decide the bit.
        {"90", "", {}, common(lib2, "Ninety")},
        {"", "NoId", {"b.exe"}, common(lib2, "NoId")},
        {"", "NoId", {}, ""},
        {"", "", {"a.exe"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findSteamGame(platform(), c.id, c.folder, c.exe), c.expected) << c.id << " " << c.folder;
}

// Caught by the app manifest fuzz target's check: an installdir that climbs
// out of steamapps/common made the library's steamapps folder (or common
// itself) the game folder.
TEST_F(SteamGameTest, AnInstallDirOutsideCommonIsPassedOver) {
    test::writeGameFolder(lib2, "NinetyFive", {"Game.exe"});
    for (const char* installDir : {"..", ".", "./", "Game/../..", "../common", "../../../Lib2"}) {
        test::writeAppManifest(lib1, "95", "4", installDir);
        EXPECT_EQ(findSteamGame(platform(), "95", "NinetyFive", {"Game.exe"}), common(lib2, "NinetyFive")) << installDir;
    }
    // A folder inside common reached by a detour is still that folder.
    test::writeAppManifest(lib1, "95", "4", "Ten/../Twenty");
    EXPECT_EQ(findSteamGame(platform(), "95", "", {}), common(lib1, "Twenty"));
}

TEST_F(SteamGameTest, TheSampleManifestIsRead) {
    fs::copy_file(test::fixture("appmanifest_2519830.acf"),
                  nativeJoin({lib2, "steamapps", "appmanifest_2519830.acf"}));
    EXPECT_EQ(findSteamGame(platform(), "2519830", "", {}), "");
    test::writeGameFolder(lib2, "Resonite", {});
    EXPECT_EQ(findSteamGame(platform(), "2519830", "", {}), common(lib2, "Resonite"));
}

TEST(Probes, AnswerFalseInsteadOfFailing) {
    test::TempDir dir;
    writeText(dir / "game/Second.exe", "MZ");
    fs::create_directories(dir / "game/First.exe");
    EXPECT_TRUE(isDirectory(dir / "game"));
    EXPECT_FALSE(isDirectory(dir / "game/Second.exe"));
    EXPECT_FALSE(isDirectory(dir / "missing"));
    EXPECT_FALSE(isDirectory(""));
    EXPECT_FALSE(isRegularEntry(dir / "game/First.exe"));
    EXPECT_TRUE(hasExe(dir / "game", {"First.exe", "Second.exe"}));
    EXPECT_FALSE(hasExe(dir / "game", {"First.exe", "Third.exe"}));
    EXPECT_FALSE(hasExe(dir / "game", {}));
#ifndef _WIN32
    // Links are followed; a broken one is no executable; names keep their case
    // (Windows names ignore case, and its runtime here makes no links).
    fs::create_directory_symlink(dir / "game", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "game/Broken.exe");
    EXPECT_TRUE(isDirectory(dir / "link"));
    EXPECT_TRUE(isRegularEntry(dir / "link/Second.exe"));
    EXPECT_FALSE(isRegularEntry(dir / "game/Broken.exe"));
    EXPECT_FALSE(hasExe(dir / "game", {"First.exe", "Broken.exe", "second.exe"}));
#endif
}

TEST(CaseFold, ComparesUnderSimpleFolding) {
    EXPECT_TRUE(equalFold("C:\\Program Files\\Steam", "c:\\PROGRAM FILES\\steam"));
    EXPECT_TRUE(equalFold("D:\\Игры\\Ёлка", "d:\\ИГРЫ\\ёЛКА"));
    EXPECT_TRUE(equalFold("Éte Ÿ Ā", "éTE ÿ ā"));
    EXPECT_FALSE(equalFold("a.b", "axb"));  // no pattern characters leak through
    EXPECT_FALSE(equalFold("Steam", "Steam2"));
    EXPECT_FALSE(equalFold("ab", "a"));
    EXPECT_TRUE(equalFold("\xff", "\xff"));  // not UTF-8: byte for byte
    EXPECT_FALSE(equalFold("\xff", "\xfe"));
    EXPECT_TRUE(containsFold("\"x\",\"GAME.EXE\"", "\"game.exe\""));
    EXPECT_FALSE(containsFold("\"mygame.exe\"", "\"game.exe\""));
}

}  // namespace
}  // namespace dravna
