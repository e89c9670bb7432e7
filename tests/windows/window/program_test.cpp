// The real dravna.exe under Wine and Xvfb: without a runtime it asks to
// install one; with the test-built runtime registered it starts its whole
// shell, answers the page's call and takes over a second start.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "platform/windows/system/windows_system.h"
#include "shells/webview2/single_instance.h"
#include "support/test_support.h"
#include "windows/window/window_support.h"
#include "windows/windows_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// Per-user key under EdgeUpdate's ClientState; two tests set its EBWebView value to the runtime
// folder they build, for the length of a scope.
const std::wstring kUserClientState =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// dravna.exe started with its standard error in a pipe.
class Program {
public:
    // Standard error and standard output share one pipe. The read end is made non-inheritable so
    // that the child holds only the write end, and the parent closes its own copy right after
    // CreateProcessW so that ReadFile sees end of file once the child's copies are gone.
    explicit Program(const std::vector<std::wstring>& args = {}) {
        const std::wstring exe = test::builtProgram(DRAVNA_PROGRAM).native();
        std::wstring line = commandLine(exe, args);
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        HANDLE write = nullptr;
        CreatePipe(&read_, &write, &inheritable, 0);
        SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = write;
        startup.hStdOutput = write;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        PROCESS_INFORMATION info{};
        // bInheritHandles is TRUE so that the pipe's write end reaches the child; line.data() is
        // passed because CreateProcessW may write to the command-line buffer.
        started_ = CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
        CloseHandle(write);
        if (!started_) return;
        // The thread handle is not needed; only the process handle is kept, for wait() and the
        // destructor.
        CloseHandle(info.hThread);
        process_ = info.hProcess;
    }
    ~Program() {
        if (process_) {
            // A program still running when the object goes away is killed with status 9 so that it
            // cannot outlast the test.
            if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 9);
            CloseHandle(process_);
        }
        if (read_) CloseHandle(read_);
    }
    bool started() const { return started_; }
    // The exit status, or nullopt when it still runs after the limit.
    std::optional<DWORD> wait(DWORD ms = 60000) {
        // A timeout and a failed wait both yield nullopt.
        if (WaitForSingleObject(process_, ms) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return code;
    }
    std::string output() {
        std::string out;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(read_, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
        return out;
    }

private:
    HANDLE process_ = nullptr;
    HANDLE read_ = nullptr;
    bool started_ = false;
};

// Top-level windows whose class name equals kWindowClass; a name longer than 63 characters is cut
// by the buffer and so cannot match.
std::vector<HWND> programWindows() {
    std::vector<HWND> found;
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(w, name, 64);
            // The LPARAM carries the address of found; returning TRUE keeps the enumeration going
            // over every window.
            if (std::wstring_view(name) == kWindowClass) reinterpret_cast<std::vector<HWND>*>(data)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These tests register a fake runtime in the user's registry, so they run only where
        // test::scratchMachine() allows it.
        if (!test::scratchMachine()) GTEST_SKIP() << "registers a fake WebView2 runtime";
    }
    test::TempDir dir;
};

// The box a failed start leaves on screen: its text, after the box is closed.
std::string closeStartFailureBox() {
    HWND box = nullptr;
    if (!test::waitFor(
            [&] {
                // #32770 is the class of a standard dialog box; the title searched for is the
                // program's name.
                box = FindWindowW(L"#32770", L"Дравна");
                return box && !test::staticTexts(box).empty();
            },
            seconds(60)))
        return "";
    const std::string text = test::staticTexts(box);
    // Posted rather than sent, so the test does not block on the box's thread; IDOK dismisses it.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return text;
}

TEST_F(ProgramTest, WithoutTheRuntimeAsksAndWhenDeclinedSaysSoAndEndsWithAnError) {
    // AppData points into the temporary folder, which is where the message says the log under
    // Dravna\webview2.log is kept.
    test::ScopedVariable appData(L"AppData", fsPath(dir.path()).native());
    Program program;
    ASSERT_TRUE(program.started());
    HWND box = nullptr;
    // Found only once its text is in: the box may be found while it is still being made.
    ASSERT_TRUE(test::waitFor(
        [&] {
            box = FindWindowW(L"#32770", L"Нужен компонент WebView2");
            return box && !test::staticTexts(box).empty();
        },
        seconds(60)));
    EXPECT_NE(test::staticTexts(box).find("Для работы Дравны нужен WebView2 от Microsoft"), std::string::npos)
        << test::staticTexts(box);
    // The main window either does not exist yet or exists and stays hidden while the prompt is up.
    EXPECT_TRUE(programWindows().empty() || !IsWindowVisible(programWindows()[0]));
    // IDCANCEL declines the offer to install, which leads on to the failure box.
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    const std::string said = closeStartFailureBox();
    EXPECT_NE(said.find("Дравна не запустилась: WebView2 от Microsoft не установлен."), std::string::npos) << said;
    EXPECT_NE(said.find("Dravna\\webview2.log"), std::string::npos) << said;
    // The status is awaited only after the failure box has been closed.
    const auto code = program.wait();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1u);
    // Exactly one line of output, prefixed with Error:.
    EXPECT_EQ(test::lines(program.output()), std::vector<std::string>{"Error: WebView2 от Microsoft не установлен"});
}

// Each way the start fails after the runtime check: the box with the reason
// and the log's place, the log keeps the reason, the status is not 0.
TEST_F(ProgramTest, AFailedStartShowsItsReasonAndTheLogAndEndsWithAnError) {
    struct Case {
        const char* name;
        bool library;   // the runtime's library lies in its folder
        bool denied;    // the runtime refuses the data folder
        const char* reason;
    };
    // The first case copies no library at all. The second copies it and sets
    // DRAVNA_FAKE_RUNTIME_DENIED, so the fake library refuses the data folder and the reason
    // appears as the code 0x80070005.
    const Case cases[] = {
        {"the runtime's library is gone", false, false, "не удалось загрузить"},
        {"the data folder is refused", true, true, "(код 0x80070005)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir here;
        // The version folder's name is the same string as the pv registry value set below.
        const fs::path runtimeFolder = fsPath(here / "EdgeWebView\\Application\\131.0.2903.146");
        fs::create_directories(runtimeFolder / "EBWebView" / "x64");
        if (c.library)
            fs::copy_file(test::builtProgram(DRAVNA_FAKE_RUNTIME),
                          runtimeFolder / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll");
        test::ScopedRegistryValue version(HKEY_CURRENT_USER, test::kUserClients, L"pv", L"131.0.2903.146");
        test::ScopedRegistryValue folder(HKEY_CURRENT_USER, kUserClientState, L"EBWebView", runtimeFolder.native());
        test::ScopedVariable appData(L"AppData", fsPath(here.path()).native());
        std::optional<test::ScopedVariable> denied;
        // Held in an optional so the variable is set only in the refusing case and lives only
        // until the end of the iteration.
        if (c.denied) denied.emplace(L"DRAVNA_FAKE_RUNTIME_DENIED", L"1");

        Program program;
        ASSERT_TRUE(program.started());
        const std::string said = closeStartFailureBox();
        EXPECT_TRUE(said.starts_with("Дравна не запустилась: ")) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        // The log sits under the AppData folder set for this case.
        const std::string log = here / "Dravna\\webview2.log";
        EXPECT_NE(said.find("Журнал запуска: "), std::string::npos) << said;
        EXPECT_NE(said.find("Dravna\\webview2.log"), std::string::npos) << said;
        const auto code = program.wait();
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 1u);
        EXPECT_TRUE(program.output().starts_with("Error: ")) << program.output();
        // Read after wait(), so the program has finished writing the log.
        EXPECT_NE(test::readText(log).find("start failed: "), std::string::npos) << test::readText(log);
    }
}

TEST_F(ProgramTest, WithTheFakeRuntimeStartsItsShellAnswersACallAndTakesOverASecondStart) {
    const fs::path runtimeFolder = fsPath(dir / "EdgeWebView\\Application\\131.0.2903.146");
    fs::create_directories(runtimeFolder / "EBWebView" / "x64");
    fs::copy_file(test::builtProgram(DRAVNA_FAKE_RUNTIME),
                  runtimeFolder / "EBWebView" / "x64" / "EmbeddedBrowserWebView.dll");
    test::ScopedRegistryValue version(HKEY_CURRENT_USER, test::kUserClients, L"pv", L"131.0.2903.146");
    test::ScopedRegistryValue folder(HKEY_CURRENT_USER, kUserClientState, L"EBWebView", runtimeFolder.native());
    // The file the fake runtime writes its calls to, named through DRAVNA_FAKE_RUNTIME_RECORD.
    const std::string record = dir / "record.txt";
    test::ScopedVariable recordVariable(L"DRAVNA_FAKE_RUNTIME_RECORD", fsPath(record).native());

    Program first;
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(test::waitFor(
        [&] {
            const auto windows = programWindows();
            return windows.size() == 1 && IsWindowVisible(windows[0]);
        },
        seconds(60)));
    // The page's first call counts as answered when the shell runs a script resolving call 1 with
    // a version field; waitFor's default limit applies.
    ASSERT_TRUE(test::waitFor([&] {
        return test::readText(record).find(R"(script window.__dravna && window.__dravna.resolve(1, {"version":"0.1.0")") !=
               std::string::npos;
    }));
    const auto calls = test::lines(test::readText(record));
    ASSERT_FALSE(calls.empty());
    // The first record line is checked only for its prefix and for a suffix naming the WebView2
    // folder under Dravna followed by an options string.
    EXPECT_TRUE(calls[0].starts_with("internal 1 0 ")) << calls[0];
    EXPECT_TRUE(calls[0].ends_with("\\Dravna\\WebView2 options=94.0.992.31,,,sso=0")) << calls[0];

    HWND window = programWindows()[0];
    // Minimised first, so that the restore done for the second start can be seen.
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window));
    // A second start with arguments must end by itself with status 0, print nothing and open no
    // window of its own.
    Program second({L"--from-test", L"второй"});
    const auto secondCode = second.wait();
    ASSERT_TRUE(secondCode.has_value()) << "the second start did not end";
    EXPECT_EQ(*secondCode, 0u);
    EXPECT_EQ(second.output(), "");
    EXPECT_EQ(programWindows().size(), 1u) << "the second start opened a window";
    EXPECT_TRUE(test::waitFor([&] { return !IsIconic(window) && IsWindowVisible(window); }, seconds(20)))
        << "the running window was not restored";

    // WM_CLOSE on the main window ends the first program, which must then exit with status 0 and
    // no output.
    PostMessageW(window, WM_CLOSE, 0, 0);
    const auto code = first.wait();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0u);
    EXPECT_EQ(first.output(), "");
}

}  // namespace
}  // namespace dravna
