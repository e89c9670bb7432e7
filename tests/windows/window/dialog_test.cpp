// The Windows folder, open and save pickers, really shown under Wine and
// Xvfb: App asks on a thread of its own (COM STA, as the window thread is),
// this thread finds the dialog by its title, types a path and presses OK,
// or Cancel, or closes it, and checks what App answers.

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "application/app.h"
#include "base/files.h"
#include "platform/windows/system/windows_system.h"
#include "shells/webview2/folder_dialog.h"
#include "support/test_support.h"
#include "windows/window/window_support.h"
#include "windows/windows_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// App's shell, its pickers the system's own.
class DialogShell : public test::RecordingShell {
public:
    Result<std::string> chooseFolder(const std::string& title) override { return pickFolder(nullptr, title); }
    Result<std::string> chooseFile(const FileChoice& choice) override { return pickFile(nullptr, choice); }
};

// What the player sees in the dialog before acting.
struct Seen {
    std::string name;   // the file name box
    std::string kinds;  // the file type box
};

std::string textOf(HWND w) {
    wchar_t text[1024] = {};
    if (w) SendMessageW(w, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return utf8Text(text);
}

// One act of the player at the found dialog.
using Act = std::function<void(HWND dialog)>;

Act typeAndPress(std::string path) {
    return [path](HWND dialog) {
        HWND edit = test::findChild(dialog, L"Edit");
        ASSERT_TRUE(edit) << "no name box";
        const std::wstring wide = wideText(path);
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    };
}

// The shown message box that asks about the dialog (the overwrite question).
HWND question(HWND dialog) {
    struct Search {
        HWND owner;
        HWND found = nullptr;
    } search{dialog};
    EnumWindows(
        [](HWND w, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[16] = {};
            GetClassNameW(w, name, 16);
            if (lstrcmpW(name, L"#32770") != 0 || GetWindow(w, GW_OWNER) != s->owner || !IsWindowVisible(w)) return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits for the question and answers it.
void answerQuestion(HWND dialog, int button) {
    HWND box = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (box = question(dialog)) != nullptr; }, test::scaled(120s)))
        << "no overwrite question";
    PostMessageW(box, WM_COMMAND, button, 0);
    ASSERT_TRUE(test::waitFor([&] { return !IsWindow(box); }, test::scaled(120s)));
}

Act cancel() {
    return [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); };
}

Act closeWindow() {
    return [](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); };
}

class DialogTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::FakeMachine machine;
    DialogShell shell;
    std::unique_ptr<App> app;
    // Non-ASCII on purpose: players' folders are named in Russian.
    std::string folder = dir / "Профили друзей";
    std::string profile = folder + "\\профиль Миши.r2z";

    DialogTest() {
        machine.useFolders(dir);
        app = std::make_unique<App>(machine.platform());
        app->startup(&shell);
        fs::create_directories(fsPath(folder));
        test::writeText(profile, "zip");
    }

    // Asks on an STA thread, waits (long for a busy machine, but only until
    // it shows) for the dialog titled `title`, notes what it shows, acts.
    Result<std::string> answerOf(std::function<Result<std::string>()> ask, const std::string& title, const Act& act,
                                 Seen* seen = nullptr) {
        std::promise<Result<std::string>> answer;
        auto got = answer.get_future();
        std::thread asking([&] {
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
            answer.set_value(ask());
            CoUninitialize();
        });
        HWND dialog = nullptr;
        const std::wstring wideTitle = wideText(title);
        const bool shown = test::waitFor(
            [&] { return (dialog = FindWindowW(L"#32770", wideTitle.c_str())) != nullptr && IsWindowVisible(dialog); },
            test::scaled(120s));
        EXPECT_TRUE(shown) << "no dialog titled " << title;
        if (shown) {
            if (seen) *seen = {textOf(test::findChild(dialog, L"Edit")), textOf(test::findChild(dialog, L"ComboBox"))};
            act(dialog);
        }
        const bool answered = got.wait_for(test::scaled(120s)) == std::future_status::ready;
        EXPECT_TRUE(answered) << "the dialog did not answer";
        if (!answered) {
            // Lets the asking thread go, so the run can end.
            if ((dialog = FindWindowW(L"#32770", wideTitle.c_str()))) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            if (got.wait_for(test::scaled(30s)) != std::future_status::ready) std::_Exit(1);
        }
        asking.join();
        return got.get();
    }
};

TEST_F(DialogTest, SaveOffersTheProfileKindAndNameAndAnswersTheTypedPath) {
    // The extension is added when the player types none.
    Seen seen;
    auto path = answerOf([&] { return app->ChooseProfileFile(true); }, "Сохранить профиль",
                         typeAndPress(folder + "\\наш список"), &seen);
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_EQ(*path, folder + "\\наш список.r2z");
    EXPECT_EQ(seen.name, "profile.r2z");
    EXPECT_EQ(seen.kinds, "Профиль мод-менеджера (*.r2z)");
}

TEST_F(DialogTest, OpenAnswersTheTypedProfile) {
    Seen seen;
    auto path = answerOf([&] { return app->ChooseProfileFile(false); }, "Открыть профиль", typeAndPress(profile), &seen);
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_EQ(*path, profile);
    EXPECT_EQ(seen.kinds, "Профиль мод-менеджера (*.r2z)");
}

TEST_F(DialogTest, FolderPickerAnswersTheTypedFolder) {
    const std::string game = folder + "\\Игра";
    fs::create_directories(fsPath(game));
    auto path = answerOf([&] { return shell.chooseFolder("Папка с игрой Валхейм"); },
                         "Папка с игрой Валхейм", typeAndPress(game));
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_EQ(*path, game);
}

TEST_F(DialogTest, SavingOverAFileAsksFirst) {
    // «Нет» at the question keeps the dialog; the second answer replaces.
    const Act act = [&](HWND dialog) {
        typeAndPress(profile)(dialog);
        answerQuestion(dialog, IDNO);
        ASSERT_TRUE(IsWindowVisible(dialog));
        typeAndPress(profile)(dialog);
        answerQuestion(dialog, IDYES);
    };
    auto path = answerOf([&] { return app->ChooseProfileFile(true); }, "Сохранить профиль", act);
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_EQ(*path, profile);
    EXPECT_EQ(test::readText(profile), "zip") << "the dialog itself writes nothing";
}

TEST_F(DialogTest, CancelAndCloseAnswerNothing) {
    const struct Case {
        const char* what;
        std::function<Result<std::string>(App&, DialogShell&)> ask;
        const char* title;
        Act act;
    } cases[] = {
        {"open, Cancel", [](App& a, DialogShell&) { return a.ChooseProfileFile(false); }, "Открыть профиль", cancel()},
        {"save, Cancel", [](App& a, DialogShell&) { return a.ChooseProfileFile(true); }, "Сохранить профиль", cancel()},
        {"save, closed", [](App& a, DialogShell&) { return a.ChooseProfileFile(true); }, "Сохранить профиль",
         closeWindow()},
        {"folder, Cancel", [](App&, DialogShell& s) { return s.chooseFolder("Папка"); }, "Папка", cancel()},
        {"folder, closed", [](App&, DialogShell& s) { return s.chooseFolder("Папка"); }, "Папка",
         closeWindow()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = answerOf([&] { return c.ask(*app, shell); }, c.title, c.act);
        ASSERT_TRUE(path) << path.error().message();
        EXPECT_EQ(*path, "");
    }
    // Nothing written: the folder holds the one profile it had.
    EXPECT_EQ(std::distance(fs::directory_iterator(fsPath(folder)), fs::directory_iterator()), 1);
    EXPECT_EQ(test::readText(profile), "zip");
}

}  // namespace
}  // namespace dravna
