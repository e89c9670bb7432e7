/*
 * These tests check the table the page calls through. invoke looks an operation up by name,
 * converts the JSON argument array to that operation's parameters, runs it on the App and returns
 * the result encoded as JSON text. Arguments that do not convert and unknown names are refused
 * with an error before any operation runs, as the empty records of the shell show. OpenURL is
 * checked separately: it answers success either way but opens only some schemes.
 */
#include <gtest/gtest.h>

#include "application/api.h"
#include "support/test_support.h"

namespace dravna {
namespace {

// A fresh App on a fake machine with temporary folders. The recording shell keeps window actions
// and opened addresses, so tests can tell whether an operation ran.
struct ApiTest : ::testing::Test {
    test::TempDir dir;
    test::FakeMachine machine;
    test::RecordingShell shell;
    std::unique_ptr<App> app;
    ApiTest() {
        machine.useFolders(dir);
        app = std::make_unique<App>(machine.platform());
        app->startup(&shell);
    }
    // A parse failure of the argument text is returned as is. Otherwise the parsed value goes to
    // invoke.
    Result<std::string> call(std::string_view method, const char* args) {
        auto parsed = json::parse(args);
        if (!parsed) return std::unexpected(parsed.error());
        return invoke(*app, method, *parsed);
    }
};

// The names are listed in byte order, capitals before lower case, so a new operation must be added
// here in its place.
TEST_F(ApiTest, TheTableHoldsEveryOperation) {
    EXPECT_EQ(operationNames(),
              (std::vector<std::string_view>{"ApplyProfileConfigs", "ChooseFolder", "ChooseProfileFile", "Config",
                                             "Configs", "ExportProfile", "FoundGames", "GameReport", "GameState", "Games",
                                             "ImportProfile", "Info", "Install", "Launch", "Minimise", "Mods",
                                             "OpenFolder", "OpenURL", "Quit", "SaveProfile", "SetConfig",
                                             "SetModsEnabled", "SetPackageEnabled", "ToggleMaximise", "Uninstall",
                                             "Unused", "Updates", "YandexAnswer", "YandexOffer"}));
}

TEST_F(ApiTest, ResultsAreEncodedForThePage) {
    EXPECT_EQ(*call("Info", "[]"), R"({"version":"0.1.0","lastGame":""})");
    // An operation with no result encodes as "null", and it does run: the shell records the window
    // action.
    EXPECT_EQ(*call("Minimise", "[]"), "null");
    EXPECT_EQ(shell.window, (std::vector<std::string>{"minimise"}));
    // An error from the operation itself passes through with its own message.
    auto lookup = call("GameState", R"(["nope"])");
    ASSERT_FALSE(lookup);
    EXPECT_EQ(lookup.error().message(), "игра nope не найдена");
}

// The rows cover a wrong type, a missing argument, an extra argument and an object instead of an
// array. They also cover a string for a boolean, null for an operation taking none, a non-list or
// badly typed config edit, and a non-list or mixed path list.
TEST_F(ApiTest, ArgumentsThatDoNotConvertRefuseTheCallBeforeItRuns) {
    struct Case {
        const char* method;
        const char* args;
    } cases[] = {
        {"OpenURL", "[5]"},
        {"OpenURL", "[]"},
        {"OpenURL", R"(["https://a.ru", "extra"])"},
        {"OpenURL", R"({"url":"https://a.ru"})"},
        {"SetModsEnabled", R"(["lc", "true"])"},
        {"YandexAnswer", R"([1, false, "https://a.ru"])"},
        {"Quit", "[null]"},
        {"SetConfig", R"(["lc", "BepInEx/config/a.cfg", {"section":"A","key":"B","value":"1"}, "1"])"},
        {"SetConfig", R"(["lc", "BepInEx/config/a.cfg", [{"section":5}], "1"])"},
        {"SetConfig", R"(["lc", "BepInEx/config/a.cfg", []])"},
        {"ApplyProfileConfigs", R"(["lc", "k", "BepInEx/config/a.cfg"])"},
        {"ApplyProfileConfigs", R"(["lc", "k", ["BepInEx/config/a.cfg", 5]])"},
    };
    for (const auto& c : cases) {
        auto r = call(c.method, c.args);
        ASSERT_FALSE(r) << c.method << c.args;
        EXPECT_EQ(r.error().message(), std::string("неверные аргументы вызова ") + c.method);
    }
    // No row reached its operation: nothing was opened and no window action happened.
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_TRUE(shell.window.empty());
    // An unknown name has its own error, distinct from the one for bad arguments.
    EXPECT_EQ(call("Nothing", "[]").error().message(), "неизвестная операция Nothing");
}

// Only the lower-case secure web and steam schemes open. The call succeeds even when it opens
// nothing, so a refusal is silent to the page.
TEST_F(ApiTest, OpenUrlPassesOnlySecureWebAndSteamAddresses) {
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://dravna.ru/lc/", true},
        {"steam://rungameid/1966720", true},
        {"http://dravna.ru/", false},
        {"HTTPS://dravna.ru/", false},
        {"Steam://rungameid/1", false},
        {"", false},
        {"https:/", false},
    };
    for (const auto& c : cases) {
        shell.opened.clear();
        // The address is passed as a one-element JSON array, the form invoke expects.
        ASSERT_TRUE(call("OpenURL", encodeJson(std::vector<std::string>{c.url}).c_str()));
        EXPECT_EQ(shell.opened.size(), c.opened ? 1u : 0u) << c.url;
    }
}

}  // namespace
}  // namespace dravna
