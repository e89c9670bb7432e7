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

const std::wstring kClients = L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
const std::wstring kUserClients = L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
const std::wstring kClientState =
    L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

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
    for (const auto& [version, state] : cases) {
        test::ScopedRegistryValue machine(HKEY_LOCAL_MACHINE, kClients, L"pv", version);
        EXPECT_EQ(runtimeState(registry), state) << utf8Text(version) << " machine-wide";
    }
    for (const auto& [version, state] : cases) {
        test::ScopedRegistryValue user(HKEY_CURRENT_USER, kUserClients, L"pv", version);
        EXPECT_EQ(runtimeState(registry), state) << utf8Text(version) << " for the user";
    }
    // The machine's install counts first; a blank one leaves the user's.
    {
        test::ScopedRegistryValue machine(HKEY_LOCAL_MACHINE, kClients, L"pv", L"93.0.961.52");
        test::ScopedRegistryValue user(HKEY_CURRENT_USER, kUserClients, L"pv", L"120.0.0.1");
        EXPECT_EQ(runtimeState(registry), RuntimeState::TooOld);
    }
    {
        test::ScopedRegistryValue machine(HKEY_LOCAL_MACHINE, kClients, L"pv", L"0.0.0.0");
        test::ScopedRegistryValue user(HKEY_CURRENT_USER, kUserClients, L"pv", L"120.0.0.1");
        EXPECT_EQ(runtimeState(registry), RuntimeState::Ready);
    }
}

// Pumps this thread's messages until the fake runtime answered.
ComPtr<ICoreWebView2Environment> created(Registry& registry, const std::wstring& programFolder,
                                         const std::wstring& userData, Result<void>& result) {
    ComPtr<ICoreWebView2Environment> environment;
    bool answered = false;
    auto handler = makeHandler<EnvironmentHandler>([&](HRESULT hr, ICoreWebView2Environment* e) {
        EXPECT_EQ(hr, S_OK);
        environment = ComPtr<ICoreWebView2Environment>::borrow(e);
        answered = true;
        return S_OK;
    });
    result = createEnvironment(registry, programFolder, userData, handler.get());
    if (!result) return environment;
    test::waitFor([&] {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        return answered;
    });
    return environment;
}

class RuntimeLibrary : public RuntimeRegistry {
protected:
    test::TempDir dir;
    fs::path runtimeFolder = fsPath(dir / "Application\\131.0.2903.146");
    fs::path library = runtimeFolder / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll";
    std::string record = dir / "record.txt";
    std::unique_ptr<test::ScopedVariable> recordVariable;
    std::unique_ptr<test::ScopedRegistryValue> folder;

    void SetUp() override {
        RuntimeRegistry::SetUp();
        if (IsSkipped()) return;
        fs::create_directories(library.parent_path());
        recordVariable = std::make_unique<test::ScopedVariable>(L"DRAVNA_FAKE_RUNTIME_RECORD", fsPath(record).native());
        folder = std::make_unique<test::ScopedRegistryValue>(HKEY_LOCAL_MACHINE, kClientState, L"EBWebView",
                                                             runtimeFolder.native());
    }
};

TEST_F(RuntimeLibrary, CreatesTheEnvironmentThroughTheRuntimesOwnLibrary) {
    fs::copy_file(test::builtProgram(DRAVNA_FAKE_RUNTIME), library);
    Result<void> result;
    auto environment = created(registry, fsPath(dir / "program").native(), L"C:\\users\\пётр\\Dravna\\WebView2", result);
    ASSERT_TRUE(result) << result.error().message();
    ASSERT_TRUE(environment);
    LPWSTR version = nullptr;
    ASSERT_EQ(environment->get_BrowserVersionString(&version), S_OK);
    CoTaskMemFree(version);
    EXPECT_EQ(test::lines(test::readText(record)),
              std::vector<std::string>{"internal 1 0 C:\\users\\пётр\\Dravna\\WebView2 options=null"});
}

TEST_F(RuntimeLibrary, PrefersTheVendorsLoaderWhenItLiesBesideTheProgram) {
    const fs::path program = fsPath(dir / "program");
    fs::create_directories(program);
    fs::copy_file(test::builtProgram(DRAVNA_FAKE_RUNTIME), program / "WebView2Loader.dll");
    Result<void> result;
    auto environment = created(registry, program.native(), L"C:\\data", result);
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_TRUE(environment);
    EXPECT_EQ(test::lines(test::readText(record)), std::vector<std::string>{"loader (null) C:\\data options=null"});
}

TEST_F(RuntimeLibrary, AMissingLibraryOrExportIsAClearError) {
    Result<void> result;
    created(registry, L"C:\\nowhere", L"C:\\data", result);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message().find("не удалось загрузить"), std::string::npos) << result.error().message();
    EXPECT_NE(result.error().message().find("EmbeddedBrowserWebView.dll"), std::string::npos);

    // A library without the export: any system library stands in.
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    fs::copy_file(fs::path(system) / "version.dll", library);
    created(registry, L"C:\\nowhere", L"C:\\data", result);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message().find("нет функции CreateWebViewEnvironmentWithOptionsInternal"),
              std::string::npos)
        << result.error().message();

    folder.reset();
    created(registry, L"C:\\nowhere", L"C:\\data", result);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "не найдена папка WebView2 — установите WebView2 заново");
}

}  // namespace
}  // namespace dravna
