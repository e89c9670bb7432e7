/*
 * Tables for the path helpers: windowsClean normalises a path by Windows separator rules, while
 * windowsJoin, posixJoin and slashJoin join parts with their own separator and then clean the
 * result. Each table pairs an input with the expected output and reports the input on a mismatch.
 * Windows cleaning keeps a leading share prefix and a drive root, lets '..' cancel the element
 * before it or vanish at a root, and never changes letter case. The POSIX join treats backslashes
 * as ordinary characters, and the slash join keeps results relative.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

namespace dravna {
namespace {

struct Cleaned {
    const char* path;
    const char* clean;
};

TEST(WindowsClean, FollowsTheWindowsRules) {
    // Empty input cleans to '.', the same result as a relative path whose elements all cancel out,
    // while leading '..' elements of a relative path are kept.
    const Cleaned cases[] = {
        // Forward slashes become backslashes.
        {"c:/program files (x86)/steam", "c:\\program files (x86)\\steam"},
        {"D:\\Games/SteamLibrary\\steamapps", "D:\\Games\\SteamLibrary\\steamapps"},
        // Runs of separators collapse.
        {"C:\\\\Program Files\\\\\\Steam", "C:\\Program Files\\Steam"},
        {"C://a//b", "C:\\a\\b"},
        // A share's leading double backslash stays, wherever the slashes lean.
        {"\\\\server\\share\\games", "\\\\server\\share\\games"},
        {"//server/share//games/", "\\\\server\\share\\games"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"\\\\server\\share\\..\\x", "\\\\server\\share\\x"},
        // Without a share name after it the double separator is an ordinary run.
        {"\\\\\\server\\share", "\\server\\share"},
        {"\\\\server", "\\server"},
        // "." elements are dropped.
        {"C:\\.\\Steam\\.", "C:\\Steam"},
        {".\\steamapps", "steamapps"},
        {".", "."},
        // An element and a following ".." go together; at a root ".." goes alone.
        {"C:\\Steam\\steamapps\\..\\config", "C:\\Steam\\config"},
        {"C:\\a\\b\\..\\..\\c", "C:\\c"},
        {"C:\\..\\Steam", "C:\\Steam"},
        {"C:\\a\\..\\..\\..", "C:\\"},
        {"a\\..\\..\\b", "..\\b"},
        {"..\\..\\a", "..\\..\\a"},
        {"a\\..", "."},
        // A trailing separator goes, except right after a drive root.
        {"C:\\Steam\\", "C:\\Steam"},
        {"C:\\Steam\\\\", "C:\\Steam"},
        {"C:\\", "C:\\"},
        {"C:/", "C:\\"},
        {"C:\\\\", "C:\\"},
        {"\\", "\\"},
        // A drive without a separator stays relative to that drive.
        {"C:Steam\\.\\x", "C:Steam\\x"},
        // Letter case never changes, Cyrillic included.
        {"C:\\Program Files\\STEAM\\steamapps", "C:\\Program Files\\STEAM\\steamapps"},
        {"E:\\Игры\\Steam\\..\\ИГРЫ", "E:\\Игры\\ИГРЫ"},
        {"", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(windowsClean(c.path), c.clean) << c.path;
}

struct Joined {
    // An initializer_list of string_view lets each case list any number of parts, including none.
    std::initializer_list<std::string_view> parts;
    const char* joined;
};

TEST(WindowsJoin, JoinsWithOneBackslashAndCleans) {
    // Empty parts are skipped, a leading separator on a later part does not restart from the root,
    // and a bare drive gains a backslash. '..' parts may climb above the first part. Joining
    // nothing, or only empty parts, gives an empty string rather than '.'.
    const Joined cases[] = {
        {{"C:\\Program Files (x86)\\Steam", "steamapps", "libraryfolders.vdf"},
         "C:\\Program Files (x86)\\Steam\\steamapps\\libraryfolders.vdf"},
        {{"c:/steam/", "steamapps", "appmanifest_570.acf"}, "c:\\steam\\steamapps\\appmanifest_570.acf"},
        {{"E:\\Lib\\", "\\steamapps", "common", "Lethal Company"}, "E:\\Lib\\steamapps\\common\\Lethal Company"},
        {{"C:\\", "Steam"}, "C:\\Steam"},
        {{"C:", "Steam"}, "C:\\Steam"},
        {{"\\\\nas\\games", "steamapps", "common"}, "\\\\nas\\games\\steamapps\\common"},
        {{"D:\\Game", "BepInEx", "core"}, "D:\\Game\\BepInEx\\core"},
        {{"D:\\Game", "bin/x64/Game.exe"}, "D:\\Game\\bin\\x64\\Game.exe"},
        {{"D:\\Game", ".."}, "D:\\"},
        {{"D:\\Steam\\steamapps\\common", "..\\..\\..\\Windows"}, "D:\\Windows"},
        {{"", "a", "", "b"}, "a\\b"},
        {{"", ""}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Parts are separated by '|' in the failure message, since an empty part would otherwise
        // not show.
        for (auto p : c.parts) shown += std::string(p) + "|";
        EXPECT_EQ(windowsJoin(c.parts), c.joined) << shown;
    }
}

TEST(PosixJoin, KeepsBackslashesAndCleansSlashes) {
    // Only '/' separates here, so a drive-style path keeps its backslashes and merely gains a
    // slash before the next part.
    const Joined cases[] = {
        {{"/home/u/.steam/steam/", "steamapps", "libraryfolders.vdf"}, "/home/u/.steam/steam/steamapps/libraryfolders.vdf"},
        {{"/mnt//games/", "./steamapps"}, "/mnt/games/steamapps"},
        {{"/", ".."}, "/"},
        {{"/a/b", "../c"}, "/a/c"},
        {{"Z:\\home\\u", "x"}, "Z:\\home\\u/x"},
        {{"", ""}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(posixJoin(c.parts), c.joined);
    // posixClean drops a trailing slash and turns empty input into '.', whereas joining empty
    // parts gives an empty string.
    EXPECT_EQ(posixClean("/home/u/Steam/"), "/home/u/Steam");
    EXPECT_EQ(posixClean(""), ".");
}

TEST(SlashJoin, KeepsRecordPathsRelative) {
    // A leading '..' survives when it climbs past the first part, and a result made only of '.'
    // elements becomes empty.
    const Joined cases[] = {
        {{"BepInEx/plugins", "Author-Mod"}, "BepInEx/plugins/Author-Mod"},
        {{"BepInEx/plugins/", "/x.dll"}, "BepInEx/plugins/x.dll"},
        {{"a", "..", "..", "b"}, "../b"},
        {{"./", "."}, ""},
        {{"", ""}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(slashJoin(c.parts), c.joined);
}

}  // namespace
}  // namespace dravna
