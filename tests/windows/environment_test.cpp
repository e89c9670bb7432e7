/*
 * Checks how the real Windows environment is read: variable names in any letter case, an absent
 * AppData, a temporary folder with a non-ASCII name, and, by running dravna-call itself, where its
 * data folder is created.
 */
#include <gtest/gtest.h>

#include "base/files.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "support/test_support.h"
#include "windows/windows_support.h"

namespace dravna {
namespace {

TEST(Environment, AppDataIsFoundWhateverTheLetterCaseOfItsName) {
    const std::string roaming = "C:\\Users\\Пётр Иванов\\AppData\\Roaming";
    test::ScopedVariable appData(L"APPDATA", fsPath(roaming).native());
    const Environment& env = *nativePlatform().environment;
    // Windows variable names match in any letter case, so each spelling must find the same value.
    for (const char* name : {"AppData", "appdata", "APPDATA", "aPpDaTa"}) EXPECT_EQ(env.get(name), roaming) << name;
    EXPECT_EQ(env.dataBase(), roaming);
    // A shortened name must not match by prefix, and an empty name finds nothing.
    EXPECT_EQ(env.get("AppDat"), "");
    EXPECT_EQ(env.get(""), "");
}

TEST(Environment, NoAppDataGivesNoBase) {
    // An AppData set to empty must count as no AppData at all.
    test::ScopedVariable appData(L"APPDATA", L"");
    EXPECT_EQ(nativePlatform().environment->dataBase(), "");
}

TEST(Environment, TemporaryFolderExistsAndFollowsTmp) {
    test::TempDir dir;
    const std::string tmp = windowsJoin({dir.path(), "Временные файлы"});
    ASSERT_TRUE(makeDirs(tmp));
    test::ScopedVariable variable(L"TMP", fsPath(tmp).native());
    const std::string got = nativePlatform().environment->tempDir();
    EXPECT_TRUE(isDirectory(got)) << got;
    // equivalent() compares the folders themselves, so a differently written path to the same
    // place still passes.
    EXPECT_TRUE(std::filesystem::equivalent(fsPath(got), fsPath(tmp))) << got;
    // A trailing separator would double up when the program joins names onto the folder.
    EXPECT_FALSE(got.ends_with("\\"));
}

// The program's own start-up makes its data folder under %AppData%, and in
// the temporary folder when AppData is not set.
TEST(DataFolder, MadeUnderAppDataElseInTheTemporaryFolder) {
    test::TempDir dir;
    const std::string roaming = windowsJoin({dir.path(), "Пётр", "Roaming"});
    const std::string temp = windowsJoin({dir.path(), "Временные"});
    ASSERT_TRUE(makeDirs(temp));

    // With no input lines the program starts, reads end of input and exits, so only its start-up
    // runs.
    auto withAppData = test::runHarness({}, {{"AppData", roaming}, {"TMP", temp}, {"TEMP", temp}});
    EXPECT_EQ(withAppData.status, 0);
    EXPECT_TRUE(isDirectory(windowsJoin({roaming, "Dravna", "cache"})));
    // With AppData given, nothing may be made in the temporary folder as well.
    EXPECT_FALSE(isDirectory(windowsJoin({temp, "Dravna"})));

    // The same run with AppData emptied must fall back to the temporary folder.
    auto without = test::runHarness({}, {{"AppData", ""}, {"TMP", temp}, {"TEMP", temp}});
    EXPECT_EQ(without.status, 0);
    EXPECT_TRUE(isDirectory(windowsJoin({temp, "Dravna", "cache"})));
}

}  // namespace
}  // namespace dravna
