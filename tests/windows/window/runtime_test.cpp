// The WebView2 runtime check and the creation of its environment, against
// the registry of the scratch Wine prefix and a test-built runtime library.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "platform/platform.h"
#include "platform/windows/system/windows_system.h"
#include "shells/webview2/com.h"
#include "shells/webview2/runtime.h"
#include "support/test_support.h"
#include "windows/window/window_support.h"
#include "windows/windows_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;

// This key holds the machine-wide runtime's version in the value "pv". kClientState, under the
// same identifier, holds the runtime's folder in "EBWebView".
const std::wstring kClients = L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
const std::wstring kClientState =
    L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// Only exactly four dot-separated non-negative decimal fields with nothing around them are
// accepted. An all-zero version counts as no version. A leading space, an empty field, a sign, a
// letter or the wrong number of fields each give nullopt.
TEST(RuntimeVersion, ReadsFourNumbersAndNothingElse) {
    const std::pair<const char*, std::optional<RuntimeVersion>> cases[] = {
        {"94.0.992.31", RuntimeVersion{94, 0, 992, 31}},
        {"120.0.2210.91", RuntimeVersion{120, 0, 2210, 91}},
        {"0.0.0.0", std::nullopt},
        {"", std::nullopt},
        {"94.0.992", std::nullopt},
        {"94.0.992.31.1", std::nullopt},
        {"94.0.992.x", std::nullopt},
        {" 94.0.992.31", std::nullopt},
        {"94..992.31", std::nullopt},
        {"-1.0.0.0", std::nullopt},
    };
    for (const auto& [text, version] : cases) EXPECT_EQ(parseRuntimeVersion(text), version) << text;
}

// This fixture is for tests that write real registry keys. They are skipped unless
// test::scratchMachine() reports a machine they may change. registry is a real WindowsRegistry, so
// runtimeState reads exactly what the test wrote.
class RuntimeRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::scratchMachine()) GTEST_SKIP() << "writes the runtime's registry keys";
    }
    WindowsRegistry registry;
};

TEST_F(RuntimeRegistry, AcceptsTheMinimumAndNewerAndAsksForTheRest) {
    EXPECT_EQ(runtimeState(registry), RuntimeState::Missing) << "nothing registered";
    const std::pair<const wchar_t*, RuntimeState> cases[] = {
        {L"", RuntimeState::Missing},
        {L"0.0.0.0", RuntimeState::Missing},
        {L"93.0.961.52", RuntimeState::TooOld},
        {L"94.0.992.30", RuntimeState::TooOld},
        {L"94.0.992.31", RuntimeState::Ready},
        {L"94.0.1000.0", RuntimeState::Ready},
        {L"131.0.2903.146", RuntimeState::Ready},
    };
    // Each ScopedRegistryValue lasts for one iteration only, so each case sees only its own value.
    // The two loops repeat the same cases machine-wide and then per user.
    for (const auto& [version, state] : cases) {
        test::ScopedRegistryValue machine(HKEY_LOCAL_MACHINE, kClients, L"pv", version);
        EXPECT_EQ(runtimeState(registry), state) << utf8Text(version) << " machine-wide";
    }
    for (const auto& [version, state] : cases) {
        test::ScopedRegistryValue user(HKEY_CURRENT_USER, test::kUserClients, L"pv", version);
        EXPECT_EQ(runtimeState(registry), state) << utf8Text(version) << " for the user";
    }
    // The machine's install counts first; a blank one leaves the user's.
    {
        test::ScopedRegistryValue machine(HKEY_LOCAL_MACHINE, kClients, L"pv", L"93.0.961.52");
        test::ScopedRegistryValue user(HKEY_CURRENT_USER, test::kUserClients, L"pv", L"120.0.0.1");
        // An old machine-wide version wins over a newer per-user one, so the result is TooOld, not
        // Ready.
        EXPECT_EQ(runtimeState(registry), RuntimeState::TooOld);
    }
    {
        test::ScopedRegistryValue machine(HKEY_LOCAL_MACHINE, kClients, L"pv", L"0.0.0.0");
        test::ScopedRegistryValue user(HKEY_CURRENT_USER, test::kUserClients, L"pv", L"120.0.0.1");
        EXPECT_EQ(runtimeState(registry), RuntimeState::Ready);
    }
}

// Pumps this thread's messages until the fake runtime answered.
ComPtr<ICoreWebView2Environment> created(Registry& registry, const std::wstring& programFolder,
                                         const std::wstring& userData, Result<void>& result) {
    ComPtr<ICoreWebView2Environment> environment;
    bool answered = false;
    // The lambda captures locals by reference, so it must run while created is still waiting. It
    // stores the environment and sets the flag that the wait below polls.
    auto handler = makeHandler<EnvironmentHandler>([&](HRESULT hr, ICoreWebView2Environment* e) {
        EXPECT_EQ(hr, S_OK);
        environment = ComPtr<ICoreWebView2Environment>::borrow(e);
        answered = true;
        return S_OK;
    });
    // If createEnvironment fails at once, no answer will come, so an empty environment is returned
    // without waiting. On success the answer arrives through this thread's message queue, which
    // the loop keeps dispatching until answered is set.
    result = createEnvironment(registry, programFolder, userData, handler.get());
    if (!result) return environment;
    test::waitFor([&] {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        return answered;
    });
    return environment;
}

// This fixture lays out an installed runtime inside a temporary folder: a version folder, its
// library under EBWebView\x64, and a record file. Members initialise in declaration order, so dir
// must come before the paths built from it.
class RuntimeLibrary : public RuntimeRegistry {
protected:
    test::TempDir dir;
    fs::path runtimeFolder = fsPath(dir / "Application\\131.0.2903.146");
    fs::path library = runtimeFolder / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll";
    std::string record = dir / "record.txt";
    // These are unique_ptrs so that SetUp creates them only after the skip check. Tests can also
    // reset them early to remove the registry values mid-test.
    std::unique_ptr<test::ScopedVariable> recordVariable;
    std::unique_ptr<test::ScopedRegistryValue> folder;
    std::unique_ptr<test::ScopedRegistryValue> version;

    void SetUp() override {
        RuntimeRegistry::SetUp();
        // A skipped test writes no registry values and no variable.
        if (IsSkipped()) return;
        fs::create_directories(library.parent_path());
        // An installed runtime records its version next to its folder.
        version = std::make_unique<test::ScopedRegistryValue>(HKEY_LOCAL_MACHINE, kClients, L"pv", L"131.0.2903.146");
        // The runtime library built for the tests writes one line per call to the file this
        // variable names. The tests compare those lines.
        recordVariable = std::make_unique<test::ScopedVariable>(L"DRAVNA_FAKE_RUNTIME_RECORD", fsPath(record).native());
        folder = std::make_unique<test::ScopedRegistryValue>(HKEY_LOCAL_MACHINE, kClientState, L"EBWebView",
                                                             runtimeFolder.native());
    }
};

TEST_F(RuntimeLibrary, CreatesTheEnvironmentThroughTheRuntimesOwnLibrary) {
    // The test-built library goes exactly where the registered folder says the installed runtime's
    // library lives.
    fs::copy_file(test::builtProgram(DRAVNA_FAKE_RUNTIME), library);
    Result<void> result;
    // The user data path contains non-ASCII characters, which checks that it reaches the library
    // unchanged.
    auto environment = created(registry, fsPath(dir / "program").native(), L"C:\\users\\пётр\\Dravna\\WebView2", result);
    ASSERT_TRUE(result) << result.error().message();
    ASSERT_TRUE(environment);
    LPWSTR version = nullptr;
    ASSERT_EQ(environment->get_BrowserVersionString(&version), S_OK);
    CoTaskMemFree(version);
    // The line names the internal entry point, its flags, the user data folder and the options,
    // which carry 94.0.992.31. The field after "internal 1" is 0 here and 1 in the fixed-version
    // tests below.
    EXPECT_EQ(test::lines(test::readText(record)),
              std::vector<std::string>{"internal 1 0 C:\\users\\пётр\\Dravna\\WebView2 options=94.0.992.31,,,sso=0"});
}

TEST_F(RuntimeLibrary, PrefersTheVendorsLoaderWhenItLiesBesideTheProgram) {
    const fs::path program = fsPath(dir / "program");
    fs::create_directories(program);
    // The library is copied beside the program under the loader's name. The record then begins
    // with "loader", so that path is taken before the runtime's own library.
    fs::copy_file(test::builtProgram(DRAVNA_FAKE_RUNTIME), program / "WebView2Loader.dll");
    Result<void> result;
    auto environment = created(registry, program.native(), L"C:\\data", result);
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_TRUE(environment);
    EXPECT_EQ(test::lines(test::readText(record)), std::vector<std::string>{"loader (null) C:\\data options=94.0.992.31,,,sso=0"});
}

TEST_F(RuntimeLibrary, AMissingLibraryOrExportIsAClearError) {
    Result<void> result;
    // Nothing sits at the registered library path, so the load fails and the message names the
    // library file.
    created(registry, L"C:\\nowhere", L"C:\\data", result);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message().find("не удалось загрузить"), std::string::npos) << result.error().message();
    EXPECT_NE(result.error().message().find("EmbeddedBrowserWebView.dll"), std::string::npos);

    // A library without the export: any system library stands in.
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    // version.dll is a real library that loads but lacks the export, so the error moves from
    // loading to the missing function.
    fs::copy_file(fs::path(system) / "version.dll", library);
    created(registry, L"C:\\nowhere", L"C:\\data", result);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message().find("нет функции CreateWebViewEnvironmentWithOptionsInternal"),
              std::string::npos)
        << result.error().message();

    // With the registry values removed there is no folder to look in. The message is then fixed
    // text with no file name.
    folder.reset();
    version.reset();
    created(registry, L"C:\\nowhere", L"C:\\data", result);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "не найдена папка WebView2 — установите WebView2 заново");
}

TEST_F(RuntimeLibrary, AFixedVersionRuntimeAndTheUsersDataFolderComeFromTheLoadersVariables) {
    const fs::path fixed = fsPath(dir / "fixed");
    fs::create_directories(fixed / "EBWebView" / "x64");
    fs::copy_file(test::builtProgram(DRAVNA_FAKE_RUNTIME), fixed / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll");
    // Both variables last for this test only. The browser folder points at a fixed-version layout,
    // and the data folder replaces the one passed to created, as the record line shows.
    test::ScopedVariable browser(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", fixed.native());
    test::ScopedVariable data(L"WEBVIEW2_USER_DATA_FOLDER", L"C:\\другие данные");
    Result<void> result;
    auto environment = created(registry, fsPath(dir / "program").native(), L"C:\\data", result);
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_TRUE(environment);
    // 1: a fixed version; the installed runtime's library stays unused.
    EXPECT_EQ(test::lines(test::readText(record)),
              std::vector<std::string>{"internal 1 1 C:\\другие данные options=94.0.992.31,,,sso=0"});
}

TEST_F(RuntimeLibrary, AFixedVersionRuntimeBesideTheProgramNeedsNoInstalledOne) {
    version.reset();
    folder.reset();
    const fs::path program = fsPath(dir / "program");
    // With no registry values and no folder beside the program, the state is Missing. After the
    // copy it becomes Ready, so runtimeState also looks inside the program folder.
    EXPECT_EQ(runtimeState(registry, program.native()), RuntimeState::Missing);
    fs::create_directories(program / "WebView2" / "EBWebView" / "x64");
    fs::copy_file(test::builtProgram(DRAVNA_FAKE_RUNTIME),
                  program / "WebView2" / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll");
    // The runtime counts as Ready here from the folder beside the program alone, with nothing
    // registered.
    EXPECT_EQ(runtimeState(registry, program.native()), RuntimeState::Ready);
    Result<void> result;
    created(registry, program.native(), L"C:\\data", result);
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(test::lines(test::readText(record)),
              std::vector<std::string>{"internal 1 1 C:\\data options=94.0.992.31,,,sso=0"});
}

// Stable first; the other channels when no stable runtime is installed, the
// least stable first when the variable asks for it. Checked by the folder
// each choice loads from.
TEST_F(RuntimeRegistry, TakesTheChannelTheLoaderWouldTake) {
    // Each channel gets per-user keys holding a version and a folder named after the channel. The
    // library path chooseRuntime returns therefore shows which channel it picked.
    const std::wstring clients = L"Software\\Microsoft\\EdgeUpdate\\Clients\\";
    const std::wstring states = L"Software\\Microsoft\\EdgeUpdate\\ClientState\\";
    const std::pair<const char*, const wchar_t*> channels[] = {
        {"stable", L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"},
        {"beta", L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}"},
        {"dev", L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}"},
        {"canary", L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}"},
    };
    struct Case {
        std::vector<int> installed;  // indexes into channels
        const wchar_t* preference;   // "" for none
        const char* chosen;          // "" for none
    };
    // With no preference the order is stable, then beta, then dev. A preference of "1" takes the
    // least stable installed channel: canary over beta and stable, and beta when canary is absent.
    // "0" behaves like no preference.
    const Case cases[] = {
        {{}, L"", ""},
        {{0, 1, 3}, L"", "stable"},
        {{1, 3}, L"", "beta"},
        {{2}, L"", "dev"},
        {{0, 1, 3}, L"1", "canary"},
        {{0, 1}, L"1", "beta"},
        {{0, 3}, L"0", "stable"},
    };
    for (const auto& c : cases) {
        // values are destroyed at the end of each iteration, which removes that case's keys before
        // the next case.
        std::vector<std::unique_ptr<test::ScopedRegistryValue>> values;
        for (int i : c.installed) {
            values.push_back(std::make_unique<test::ScopedRegistryValue>(
                HKEY_CURRENT_USER, clients + channels[i].second, L"pv", L"131.0.2903.146"));
            values.push_back(std::make_unique<test::ScopedRegistryValue>(
                HKEY_CURRENT_USER, states + channels[i].second, L"EBWebView", L"C:\\" + wideText(channels[i].first)));
        }
        std::optional<test::ScopedVariable> preference;
        // An empty preference leaves the variable unset; the check tests only the first character.
        if (*c.preference) preference.emplace(L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", c.preference);
        // An empty program folder means only the registry and the variable decide.
        const auto chosen = chooseRuntime(registry, L"");
        const std::string expected = *c.chosen ? std::string("C:\\") + c.chosen + "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll" : "";
        EXPECT_EQ(chosen ? utf8Text(chosen->library) : "", expected) << c.installed.size() << " installed";
        // runtimeState agrees with chooseRuntime: Ready whenever a channel is chosen and Missing
        // otherwise.
        EXPECT_EQ(runtimeState(registry), *c.chosen ? RuntimeState::Ready : RuntimeState::Missing);
    }
}

}  // namespace
}  // namespace dravna
