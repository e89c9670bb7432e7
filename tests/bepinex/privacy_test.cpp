// What a report for a chat keeps of the player's home folder and name.

#include <gtest/gtest.h>

#include "bepinex/privacy.h"
#include "support/test_support.h"

namespace dravna {
namespace {

// Each row runs withoutPrivate once. The home folder becomes "~" only as a whole path component,
// in either separator and in Wine's drive form. The user names become the placeholder only as
// whole words in any case, so longer words and names with suffixes stay.
TEST(Privacy, HomeFolderAndUserNameNowhere) {
    const PrivateNames linux{"/home/ivan", {"ivan"}};
    const PrivateNames windows{"C:\\Users\\Ivan.Petrov", {"Ivan.Petrov", "ivanp"}};
    // Each row holds, in order, the label, the private names, the input text and the expected
    // output.
    const std::vector<std::tuple<const char*, PrivateNames, std::string, std::string>> cases = {
        {"a Linux path", linux, "Loading /home/ivan/.local/share/Steam/x.dll", "Loading ~/.local/share/Steam/x.dll"},
        {"the home folder alone, quoted", linux, "cwd '/home/ivan'", "cwd '~'"},
        {"the same path as Wine shows it", linux, R"(at Z:\home\ivan\Games\BepInEx\core)", R"(at ~\Games\BepInEx\core)"},
        {"a longer name is no home folder, but holds no name either", linux, "/home/ivanov/x", "/home/ivanov/x"},
        {"the name elsewhere in a path", linux, "/media/ivan/disk/game", "/media/<имя>/disk/game"},
        {"the name as a word, any case", linux, "Hello Ivan!", "Hello <имя>!"},
        {"a word that merely contains the name stays", linux, "Ivanhoe ivan_2 divan", "Ivanhoe ivan_2 divan"},
        {"Windows with either separator and case", windows, R"(C:/users/ivan.petrov/AppData/x; C:\Users\Ivan.Petrov\y)",
         R"(~/AppData/x; ~\y)"},
        {"a second account name", windows, R"(D:\ivanp\Games)", R"(D:\<имя>\Games)"},
        {"no home known", PrivateNames{"", {}}, "/home/ivan/x", "/home/ivan/x"},
        {"a home folder that is a root is left alone", PrivateNames{"/", {}}, "/usr/lib", "/usr/lib"},
    };
    // The label is streamed into the failure message, so a failing row names itself.
    for (const auto& [name, names, text, expected] : cases) EXPECT_EQ(withoutPrivate(text, names), expected) << name;
}

// privateNames gathers the home folder and the account names from the fake environment.
TEST(Privacy, NamesComeFromTheHomeFolderAndTheEnvironment) {
    test::FakeEnvironment env;
    env.home = "/home/ivan/";
    // The expected list holds the USER and LOGNAME values, in that order, and not the USERNAME
    // value.
    env.vars = {{"USER", "ivan"}, {"LOGNAME", "iv"}, {"USERNAME", "x"}};
    const auto names = privateNames(env);
    // The home folder is kept exactly as given, trailing slash included.
    EXPECT_EQ(names.home, "/home/ivan/");
    EXPECT_EQ(names.users, (std::vector<std::string>{"ivan", "iv"}));
}

}  // namespace
}  // namespace dravna
