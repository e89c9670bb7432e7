#include <gtest/gtest.h>

#include "base/files.h"
#include "discovery/probes.h"
#include "platform/paths.h"
#include "support/test_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;

// The native join is the Windows rule set, and what it makes names the real
// entries: Cyrillic names, spaces, mixed separators, "." and "..".
TEST(WindowsPaths, JoinedPathsNameTheRealEntries) {
    test::TempDir dir;
    const std::string game = nativeJoin({dir.path(), "Steam Library", "steamapps", "common", "Моя игра"});
    ASSERT_TRUE(makeDirs(nativeJoin({game, "BepInEx", "core"})));
    ASSERT_TRUE(writeFileAtomic(nativeJoin({game, "Игра.exe"}), "MZ"));
    ASSERT_TRUE(makeDirs(nativeJoin({game, "Folder.exe"})));

    EXPECT_EQ(nativeJoin({"C:/Games//", "Моя игра\\.\\x\\..", "BepInEx\\"}), "C:\\Games\\Моя игра\\BepInEx");
    EXPECT_TRUE(isDirectory(nativeJoin({dir.path(), "Steam Library/steamapps\\\\common/./x/..", "Моя игра\\BepInEx\\core\\"})));
    EXPECT_FALSE(isDirectory(nativeJoin({game, "Игра.exe"})));
    EXPECT_TRUE(isRegularEntry(nativeJoin({game, "Игра.exe"})));
    EXPECT_FALSE(isRegularEntry(nativeJoin({game, "BepInEx"})));
    // The file system compares names without regard to case; a folder is no executable.
    EXPECT_TRUE(hasExe(game, {"missing.exe", "ИГРА.EXE"}));
    EXPECT_FALSE(hasExe(game, {"Folder.exe"}));
}

TEST(WindowsPaths, AtomicWriteReplacesAnExistingFileAndLeavesNoTemporary) {
    test::TempDir dir;
    const std::string file = nativeJoin({dir.path(), "Дравна", "state.json"});
    ASSERT_TRUE(makeDirs(nativeJoin({dir.path(), "Дравна"})));
    ASSERT_TRUE(writeFileAtomic(file, "старое"));
    ASSERT_TRUE(writeFileAtomic(file, "новое"));
    EXPECT_EQ(readFile(file).value_or(""), "новое");
    EXPECT_EQ(std::distance(fs::directory_iterator(fsPath(nativeJoin({dir.path(), "Дравна"}))), fs::directory_iterator()), 1);
}

// A mod file deep in a game folder easily passes the old 260-character limit.
TEST(WindowsPaths, LongPathsWork) {
    test::TempDir dir;
    std::string deep = dir.path();
    while (deep.size() < 400) deep = nativeJoin({deep, "Очень длинное имя папки"});
    const std::string file = nativeJoin({deep, "plugin.dll"});
    ASSERT_TRUE(makeDirs(deep));
    ASSERT_TRUE(writeFileAtomic(file, "one"));
    ASSERT_TRUE(writeFileAtomic(file, "two"));
    EXPECT_TRUE(isDirectory(deep));
    EXPECT_TRUE(isRegularEntry(file));
    EXPECT_EQ(readFile(file).value_or(""), "two");
}

}  // namespace
}  // namespace dravna
