/*
 * Tests the doorstop settings switch. modsEnabled reads the enabled value of a game folder's
 * doorstop_config.ini, and setModsEnabled rewrites only that value. A table of rows covers sample
 * files, spacing, letter case, line ends, missing keys and a missing file, and each row runs in
 * its own temporary folder. A second test checks how the file is replaced on disk.
 */
#include "discovery/loader_switch.h"

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/test_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;

// One row: reads is what modsEnabled must return for the original text, target is the value
// switched to, and a non-empty error means the switch must fail and leave the file untouched.
struct SwitchCase {
    const char* name;
    std::optional<std::string> file;  // nullopt: no settings file
    bool reads;
    bool target;
    std::string written;  // after switching to target; ignored when error is set
    std::string error;
};

TEST(LoaderSwitch, ReadsTheFirstLineAndRewritesOnlyTheValues) {
    const std::string doorstop3 = test::fixtureText("doorstop_config.ini");
    const std::string doorstop4 = test::fixtureText("doorstop_config.ini.doorstop4");
    // The rows show the rules. The first line whose key is exactly enabled, in any letter case,
    // decides the reading, which is true when its value starts with true. Every such line gets its
    // value word replaced, keeping spacing, comments, trailing text and line ends. The value is
    // rewritten in lower case even when the state does not change. Keys such as debug_enabled or
    // enabled_x never match.
    const SwitchCase cases[] = {
        {"doorstop 3 sample", doorstop3, true, false, test::replacedOnce(doorstop3, "enabled=true", "enabled=false"), ""},
        // "debug_enabled = false" only ends in the key and stays as it is.
        {"doorstop 4 sample", doorstop4, true, false, test::replacedOnce(doorstop4, "enabled = true", "enabled = false"), ""},
        {"several lines", "enabled=false\n[B]\n\tenabled = TRUE\n", false, true, "enabled=true\n[B]\n\tenabled = true\n", ""},
        {"capitals", "  ENABLED  =  TRUE ; keep\n", true, false, "  ENABLED  =  false ; keep\n", ""},
        {"CRLF", "[General]\r\nenabled=true\r\nx=1\r\n", true, false, "[General]\r\nenabled=false\r\nx=1\r\n", ""},
        {"blank lines before", "a=1\n\n \t\nenabled=False\n", false, true, "a=1\n\n \t\nenabled=true\n", ""},
        {"value only begins with the word", "enabled=trueish\n", true, false, "enabled=falseish\n", ""},
        {"same state again", "Enabled=TRUE", true, true, "Enabled=true", ""},
        {"first line at the very start", "enabled=false", false, true, "enabled=true", ""},
        {"key only ends in enabled", "debug_enabled=false\nenabled=true\n", true, false, "debug_enabled=false\nenabled=false\n", ""},
        {"other key only", "debug_enabled=false\n", true, false, "", "не нашёл настройку enabled в doorstop_config.ini"},
        {"text after the key", "enabled_x=false\nenabled x=false\n", true, false, "", "не нашёл настройку enabled в doorstop_config.ini"},
        {"no line", "[General]\r\ntarget=x\r\n", true, true, "", "не нашёл настройку enabled в doorstop_config.ini"},
        {"empty file", "", true, false, "", "не нашёл настройку enabled в doorstop_config.ini"},
        {"no file", std::nullopt, false, true, "", "BepInEx не установлен"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir game;
        const std::string path = game / "doorstop_config.ini";
        if (c.file) test::writeText(path, *c.file);
        EXPECT_EQ(modsEnabled(game.path()), c.reads);
        auto r = setModsEnabled(game.path(), c.target);
        if (!c.error.empty()) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message(), c.error);
            // A failed switch leaves the folder as it was: no file appears, and an existing file
            // keeps its text.
            EXPECT_EQ(fs::exists(path), c.file.has_value());
            EXPECT_EQ(test::readText(path), c.file.value_or(""));
            continue;
        }
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(test::readText(path), c.written);
        // Reading after the write shows that the new text is read back as the target value.
        EXPECT_EQ(modsEnabled(game.path()), c.target);
        // Nothing but the settings file is left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(game.path()), fs::directory_iterator()), 1);
    }
}

// A file with a single name is swapped for a new one. Outside Windows this shows as a changed
// inode, even when the value was already false.
TEST(LoaderSwitch, TheNewTextReplacesTheFileInsteadOfOverwritingIt) {
    test::TempDir game;
    const std::string path = game / "doorstop_config.ini";
    test::writeText(path, "enabled=true\n");
    // A new file renamed over the old one: the name leads to another file.
    ASSERT_TRUE(setModsEnabled(game.path(), false));
    EXPECT_EQ(test::readText(path), "enabled=false\n");
#ifndef _WIN32
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_TRUE(setModsEnabled(game.path(), false));
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
#endif
    // A file with a second name keeps it: both names see the switch.
    fs::create_hard_link(path, game / "second.ini");
    // Once the file has a second name it is written in place instead, so the hard link sees the
    // new value too.
    ASSERT_TRUE(setModsEnabled(game.path(), true));
    EXPECT_EQ(test::readText(game / "second.ini"), "enabled=true\n");
}

}  // namespace
}  // namespace dravna
