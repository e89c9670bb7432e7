/*
 * Checks the process layer against real Windows behaviour. Command lines built by commandLine are
 * parsed back with CommandLineToArgvW. runOutput, openFolder, startInstaller, the signature check
 * and the running check are run against a probe program that reports its arguments, DRAVNA_FILE
 * and working folder. FakeProgram copies the probe under a chosen name into a folder put first on
 * PATH, so a test can see what explorer, powershell or tasklist would have received. Tests that
 * start detached programs poll for the probe's record file.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <algorithm>

#include "base/files.h"
#include "discovery/running.h"
#include "offer/signature.h"
#include "platform/processes.h"
#include "platform/windows/system/windows_system.h"
#include "support/test_support.h"
#include "windows/windows_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;
using test::lines;

// These arguments stress quoting: an empty argument, embedded quotes, trailing and doubled
// backslashes before a quote, a tab, Cyrillic text and shell metacharacters that must arrive
// literally.
const std::vector<std::string> kArguments = {
    "plain",       "two words",        "",           "quote\"inside",  "trailing\\", "space then slash \\",
    "\\\\server\\share\\", "a\\\\\"b",  "tab\there",  "Привет, мир",    "%PATH%",     "&|<>^",
};

// What the system's own parser makes of our command line.
std::vector<std::string> parsedBySystem(const std::wstring& line) {
    // Index 0 is the program name, so collection starts at 1. The array from CommandLineToArgvW is
    // one block, freed with LocalFree.
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::string> out;
    for (int i = 1; i < count; ++i) out.push_back(utf8Text(argv[i]));
    LocalFree(argv);
    return out;
}

TEST(CommandLine, EveryArgumentSurvivesTheSystemParser) {
    std::vector<std::wstring> wide;
    for (const auto& a : kArguments) wide.push_back(wideText(a));
    // The program path contains a space, so it must be quoted as well, or every argument after it
    // would parse shifted.
    EXPECT_EQ(parsedBySystem(commandLine(L"C:\\Program Files\\x.exe", wide)), kArguments);
}

// This lowers letters byte by byte through unsigned char, which is enough to compare the ASCII
// image names used in RunningCheck.
std::string lower(std::string s) {
    std::ranges::transform(s, s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string probe() { return utf8Path(test::builtProgram(DRAVNA_PROBE)); }

TEST(RunOutput, ArgumentsAndTheAddedVariableReachTheChildExactly) {
    // Set under another letter case: the added value must replace it, not sit beside it.
    test::ScopedVariable old(L"dravna_file", L"старое");
    // The expected output is kArguments, one per line, then the DRAVNA_FILE line the probe prints
    // last, carrying the new value rather than the lower-case one.
    const std::string file = "C:\\Пользователи\\Пётр\\Temp\\dravna-yandex-1\\Yandex.exe";
    auto out = nativePlatform().processes->runOutput(probe(), kArguments, {.extraEnv = {{"DRAVNA_FILE", file}}});
    ASSERT_TRUE(out) << out.error().message();
    auto expected = kArguments;
    expected.push_back("DRAVNA_FILE=" + file);
    EXPECT_EQ(lines(*out), expected);
}

TEST(RunOutput, FailureStatusAndMissingProgramAreErrors) {
    // With --exit 3 the probe ends with status 3, which must become an error whose message carries
    // the code.
    auto failed = nativePlatform().processes->runOutput(probe(), {"--exit", "3"}, {});
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message().find("(код 3)"), std::string::npos) << failed.error().message();

    auto missing = nativePlatform().processes->runOutput("dravna-no-such-program", {}, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "не найдена программа dravna-no-such-program");
}

// A program by bare name comes from PATH only, never from the current folder.
TEST(RunOutput, CurrentFolderIsNotSearched) {
    test::TempDir dir;
    // The probe is copied into the temporary folder and that folder is made current. The previous
    // folder is restored right after the call, before anything is checked.
    fs::copy_file(test::builtProgram(DRAVNA_PROBE), fsPath(dir.path()) / "dravna-here-only.exe");
    const fs::path before = fs::current_path();
    fs::current_path(fsPath(dir.path()));
    auto r = nativePlatform().processes->runOutput("dravna-here-only", {}, {});
    fs::current_path(before);
    EXPECT_FALSE(r);
}

// A folder put first on PATH holding the probe under the given name.
struct FakeProgram {
    test::TempDir dir;
    std::unique_ptr<test::ScopedVariable> path;
    // PATH is read into a buffer sized for the largest environment value, and the new folder is
    // put in front of it. The ScopedVariable is held by pointer so it can be made after the copy.
    // Being declared after dir, it is destroyed before dir.
    explicit FakeProgram(const std::string& name, const char* program = DRAVNA_PROBE) {
        const fs::path bin = fsPath(dir.path()) / L"программы";
        fs::create_directories(bin);
        fs::copy_file(test::builtProgram(program), bin / fsPath(name + ".exe"));
        wchar_t old[32768];
        const DWORD n = GetEnvironmentVariableW(L"PATH", old, 32768);
        path = std::make_unique<test::ScopedVariable>(L"PATH", bin.native() + L";" + std::wstring(old, n));
    }
};

TEST(SignatureCheck, RunsPowerShellWithTheScriptAndTheFileOnlyInTheEnvironment) {
    FakeProgram powershell("powershell");
    const std::string file = "C:\\Users\\Пётр\\AppData\\Local\\Temp\\dravna-yandex-7\\Yandex.exe";
    // The probe stands in for powershell and echoes what it got: the fixed kSignatureArguments,
    // with the file path arriving only through DRAVNA_FILE.
    auto out = runSignatureCheck(*nativePlatform().processes, file);
    ASSERT_TRUE(out) << out.error().message();
    std::vector<std::string> expected(kSignatureArguments.begin(), kSignatureArguments.end());
    expected.push_back("DRAVNA_FILE=" + file);
    EXPECT_EQ(lines(*out), expected);
}

TEST(OpenFolder, StartsExplorerWithTheFolderAsOneArgument) {
    FakeProgram explorer("explorer");
    test::TempDir record;
    const std::string recordFile = record / "record.txt";
    // Explorer runs detached, so the probe writes its record to a known file and the test polls
    // for it. The record holds the working folder, then one line per argument, so exactly two
    // lines means the folder arrived as a single argument.
    test::ScopedVariable where(L"DRAVNA_PROBE_RECORD", fsPath(recordFile).native());
    const std::string folder = "C:\\Игры\\Steam Library\\steamapps\\common\\Моя игра";
    ASSERT_TRUE(nativePlatform().processes->openFolder(folder));
    ASSERT_TRUE(test::waitFor([&] { return isRegularEntry(recordFile); }));
    const auto recorded = lines(test::readText(recordFile));
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[1], folder);
}

TEST(StartInstaller, OpensTheFileWithItsOwnFolderAsWorkingFolder) {
    test::TempDir dir;
    const fs::path folder = fsPath(dir.path()) / L"dravna-yandex-1 Загрузки";
    fs::create_directories(folder);
    fs::copy_file(test::builtProgram(DRAVNA_PROBE), folder / "Yandex.exe");
    // With DRAVNA_PROBE_RECORD empty, the probe writes started.txt in its working folder, and that
    // is where the test looks to learn which folder that was.
    test::ScopedVariable noRecord(L"DRAVNA_PROBE_RECORD", L"");
    ASSERT_TRUE(nativePlatform().processes->startInstaller(utf8Path(folder / "Yandex.exe")));
    const std::string started = utf8Path(folder / "started.txt");
    ASSERT_TRUE(test::waitFor([&] { return isRegularEntry(started); }));
    const auto recorded = lines(readFile(started).value_or(""));
    ASSERT_EQ(recorded.size(), 1u);  // no arguments
    // fs::equivalent compares the actual entries, so a different spelling of the same folder still
    // matches.
    EXPECT_TRUE(fs::equivalent(fsPath(recorded[0]), folder)) << recorded[0];
}

std::string thisImage() {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    return utf8Path(fs::path(std::wstring(self, n)).filename());
}

// The system's tasklist runs and, where it lists processes at all, lists this
// test program by its image name in a quoted field.
TEST(RunningCheck, SystemTasklistRuns) {
    auto list = nativePlatform().processes->processList();
    ASSERT_TRUE(list) << list.error().message();
    // Under Wine an empty list is skipped rather than failed; elsewhere the lowered output must
    // contain the image name inside quotes.
    if (list->empty() && test::underWine()) GTEST_SKIP() << "Wine 8's tasklist is a stub that lists nothing";
    EXPECT_NE(lower(*list).find("\"" + lower(thisImage()) + "\""), std::string::npos) << *list;
}

// Matching runs on the tasklist output: any letter case, only whole image
// names, and only names with ".exe". Where the system's tasklist lists nothing,
// a stand-in that prints the system's process snapshot in its format is put
// first on PATH.
TEST(RunningCheck, FindsThisProgramByItsWholeImageName) {
    std::unique_ptr<FakeProgram> standIn;
    if (auto list = nativePlatform().processes->processList(); !list || list->empty())
        standIn = std::make_unique<FakeProgram>("tasklist", DRAVNA_TASKLIST);
    const std::string image = thisImage();
    // The stem drops the four characters of the .exe ending. The exact name and the upper-case
    // .EXE form must match; the bare stem, the name without its first letter and an unknown name
    // must not.
    const std::string stem = image.substr(0, image.size() - 4);
    struct Case {
        std::string name;
        bool running;
    };
    const Platform platform = nativePlatform();
    for (const auto& c : {Case{image, true}, Case{lower(stem) + ".EXE", true}, Case{stem, false},
                          Case{image.substr(1), false}, Case{"dravna-not-running.exe", false}})
        EXPECT_EQ(running(platform, List<std::string>{c.name}), c.running) << c.name;
}

}  // namespace
}  // namespace dravna
