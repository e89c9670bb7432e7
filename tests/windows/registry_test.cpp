/*
 * Checks registry reads against values written by the system's reg.exe. Strings come back as
 * stored and value names match regardless of case; other types, missing values and missing keys
 * read as empty. A second test fills eight Steam locations with distinct folders and takes them
 * away one at a time, so that steamRoot must uncover each in turn, then fall back to the default
 * folders. Each RegistryRead test works under its own numbered key below HKCU, which TearDown
 * deletes.
 */
#include <gtest/gtest.h>

#include <random>

#include "base/files.h"
#include "discovery/steam.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "windows/windows_support.h"

namespace dravna {
namespace {

// The registry is changed the way a user or an installer would, with reg.exe
// (under Wine, the same program `wine reg` runs).
void reg(const std::vector<std::string>& args) {
    // A failing ASSERT here returns only from this helper, not from the test that called it, so
    // that test keeps running after a reg failure.
    auto r = nativePlatform().processes->runOutput("reg", args, {});
    ASSERT_TRUE(r) << r.error().message();
}

class RegistryRead : public ::testing::Test {
protected:
    // A random number in the key name keeps one run from reading values left behind by another.
    const std::string key = "Software\\DravnaTest\\" + std::to_string(std::random_device{}());
    // Not every test makes the key, so a failed delete is no failure.
    void TearDown() override { (void)nativePlatform().processes->runOutput("reg", {"delete", "HKCU\\" + key, "/f"}, {}); }
};

TEST_F(RegistryRead, StringsComeBackAsStoredAndOtherTypesCountAsMissing) {
    const std::string full = "HKCU\\" + key;
    reg({"add", full, "/v", "SteamPath", "/t", "REG_SZ", "/d", "c:/игры/Steam", "/f"});
    reg({"add", full, "/v", "Expand", "/t", "REG_EXPAND_SZ", "/d", "%ProgramFiles%\\Steam", "/f"});
    reg({"add", full, "/v", "Number", "/t", "REG_DWORD", "/d", "5", "/f"});
    // An empty REG_SZ must read the same as a missing value.
    reg({"add", full, "/v", "Empty", "/t", "REG_SZ", "/d", "", "/f"});

    const auto values = nativePlatform().registry->readStrings(
        RegistryRoot::CurrentUser, key, {"SteamPath", "Expand", "Number", "Missing", "Empty", "steampath"});
    // REG_EXPAND_SZ comes back unexpanded. The DWORD, the missing name and the empty value all
    // give an empty string, and the lower-case "steampath" finds SteamPath.
    EXPECT_EQ(values, (std::vector<std::string>{"c:/игры/Steam", "%ProgramFiles%\\Steam", "", "", "", "c:/игры/Steam"}));
}

TEST_F(RegistryRead, MissingKeyGivesAnEmptyValueForEveryName) {
    // The key does not exist, so the result is one empty string per requested name.
    EXPECT_EQ(nativePlatform().registry->readStrings(RegistryRoot::LocalMachine, key + "\\Nothing", {"a", "b"}),
              (std::vector<std::string>{"", ""}));
}

struct Probe {
    const char* root;
    const char* key;
    const char* value;
};

// steamRoot must take these from top to bottom: HKCU before HKLM, the plain key before
// WOW6432Node, and SteamPath before InstallPath.
const Probe kSteamProbes[] = {
    {"HKCU", "Software\\Valve\\Steam", "SteamPath"},
    {"HKCU", "Software\\Valve\\Steam", "InstallPath"},
    {"HKCU", "SOFTWARE\\WOW6432Node\\Valve\\Steam", "SteamPath"},
    {"HKCU", "SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath"},
    {"HKLM", "Software\\Valve\\Steam", "SteamPath"},
    {"HKLM", "Software\\Valve\\Steam", "InstallPath"},
    {"HKLM", "SOFTWARE\\WOW6432Node\\Valve\\Steam", "SteamPath"},
    {"HKLM", "SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath"},
};

std::string probeKey(const Probe& p) { return std::string(p.root) + "\\" + p.key; }

// Every probe holds a different folder; taking them away one by one (deleted,
// emptied or given another type) must uncover exactly the next one.
TEST(SteamRegistry, ProbesAreTakenInOrderAndPassedOverWhenMissingEmptyOrNotAString) {
    if (!dravna::test::scratchMachine()) GTEST_SKIP() << "changes the Steam keys: only in the Wine prefix of scripts/test-windows";
    for (size_t i = 0; i < std::size(kSteamProbes); ++i)
        reg({"add", probeKey(kSteamProbes[i]), "/v", kSteamProbes[i].value, "/t", "REG_SZ", "/d",
             "c:/steam-probe/" + std::to_string(i + 1), "/f"});

    const Platform platform = nativePlatform();
    for (size_t i = 0; i < std::size(kSteamProbes); ++i) {
        // Probe N is stored as c:/steam-probe/N with forward slashes and expected back with
        // backslashes. After each check, probe i is then deleted, emptied or turned into a DWORD
        // by i % 3; for example, probe 1 is deleted, probe 2 emptied and probe 3 made a DWORD.
        EXPECT_EQ(steamRoot(platform), "c:\\steam-probe\\" + std::to_string(i + 1)) << "probe " << i + 1;
        const Probe& p = kSteamProbes[i];
        switch (i % 3) {
        case 0: reg({"delete", probeKey(p), "/v", p.value, "/f"}); break;
        case 1: reg({"add", probeKey(p), "/v", p.value, "/t", "REG_SZ", "/d", "", "/f"}); break;
        case 2: reg({"add", probeKey(p), "/v", p.value, "/t", "REG_DWORD", "/d", "1", "/f"}); break;
        }
    }

    // No value left: the default folders, the second one only when it exists.
    const std::string programFiles = "C:\\Program Files\\Steam";
    std::error_code ec;
    // Both default folders are removed so neither exists; the error_code keeps an absent folder
    // from throwing.
    std::filesystem::remove_all(fsPath("C:\\Program Files (x86)\\Steam"), ec);
    std::filesystem::remove_all(fsPath(programFiles), ec);
    EXPECT_EQ(steamRoot(platform), "");
    ASSERT_TRUE(makeDirs(programFiles));
    // Only C:\Program Files\Steam is created, and steamRoot must find it once it exists.
    EXPECT_EQ(steamRoot(platform), programFiles);
    std::filesystem::remove_all(fsPath(programFiles), ec);
    // The whole keys are deleted, so these Steam values are gone from the machine afterwards.
    for (const char* root : {"HKCU", "HKLM"}) {
        reg({"delete", std::string(root) + "\\Software\\Valve\\Steam", "/f"});
        reg({"delete", std::string(root) + "\\SOFTWARE\\WOW6432Node\\Valve\\Steam", "/f"});
    }
}

}  // namespace
}  // namespace dravna
