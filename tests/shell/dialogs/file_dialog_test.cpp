// The GTK shell's folder, open and save pickers, really shown under Xvfb:
// App asks from a call thread as the page's calls do, the test finds the
// dialog among the toplevels from the main loop, acts as the player would
// (a folder, a name, Cancel, Escape), and checks what App answers.

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <latch>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "application/app.h"
#include "shells/gtk/gtk_shell.h"
#include "support/test_support.h"

namespace dravna {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Startup asks for the temporary folder right after it has taken its shell,
// so App may be asked for a dialog once this has been called.
class StartupEnvironment : public test::FakeEnvironment {
public:
    std::string tempDir() const override {
        std::call_once(once_, [this] { started.count_down(); });
        return FakeEnvironment::tempDir();
    }
    mutable std::latch started{1};

private:
    mutable std::once_flag once_;
};

// One window for the whole run, as in the program: App keeps its shell to the
// end of the process.
struct Window {
    test::TempDir dir;
    StartupEnvironment environment;
    test::FakeRegistry registry;
    test::FakeProcesses processes;
    std::unique_ptr<App> app;
    GtkShell* shell = nullptr;

    Window() {
        environment.data = dir / "data";
        environment.temp = dir / "tmp";
        app = std::make_unique<App>(Platform{&registry, &processes, &environment});
        shell = new GtkShell(*app);
        GtkApplication* application = gtk_application_new("app.dravna.test.dialogs", G_APPLICATION_NON_UNIQUE);
        GError* error = nullptr;
        if (!g_application_register(G_APPLICATION(application), nullptr, &error)) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
            return;
        }
        shell->open(application);
        environment.started.wait();
    }
};

Window& window() {
    static Window* w = [] {
        // The dialogs of GTK itself, not a desktop portal's, and a web view that
        // draws under Xvfb.
        g_setenv("GTK_USE_PORTAL", "0", TRUE);
        g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", TRUE);
        g_setenv("NO_AT_BRIDGE", "1", TRUE);
        // The chooser remembers its settings and recent files: in memory and
        // in a folder of the run's own, not the user's.
        static test::TempDir home;
        g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            g_setenv(name, (home / name).c_str(), TRUE);
        EXPECT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run under xvfb-run";
        return new Window;
    }();
    return *w;
}

GtkFileChooser* shownChooser() {
    GtkFileChooser* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            found = GTK_FILE_CHOOSER(w->data);
    g_list_free(windows);
    return found;
}

// The shown message dialog that asks about the chooser (the overwrite question).
GtkDialog* shownQuestion(GtkFileChooser* chooser) {
    GtkDialog* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)) &&
            gtk_window_get_transient_for(GTK_WINDOW(w->data)) == GTK_WINDOW(chooser))
            found = GTK_DIALOG(w->data);
    g_list_free(windows);
    return found;
}

void press(GtkDialog* dialog, int response) {
    GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response);
    ASSERT_NE(button, nullptr) << "no button for response " << response;
    gtk_button_clicked(GTK_BUTTON(button));
}

std::string buttonLabel(GtkFileChooser* chooser, int response) {
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), response);
    return button ? gtk_button_get_label(GTK_BUTTON(button)) : "";
}

std::string taken(char* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// One step of the player at the shown dialog, called on every tick while it
// is shown until it answers true (a step may wait for the chooser to load).
using Step = std::function<bool(GtkFileChooser*)>;

Step respond(int response) {
    return [response](GtkFileChooser* chooser) {
        press(GTK_DIALOG(chooser), response);
        return true;
    };
}


// The player: plays the steps at the shown dialog on a timer, so that they
// also run inside the nested loop of a question the dialog asks.
struct Player {
    std::vector<Step> steps;
    size_t next = 0;

    static gboolean tick(gpointer data) {
        auto* player = static_cast<Player*>(data);
        if (player->next == player->steps.size()) return G_SOURCE_CONTINUE;
        if (GtkFileChooser* chooser = shownChooser(); chooser && player->steps[player->next](chooser)) ++player->next;
        return G_SOURCE_CONTINUE;
    }
};

// Asks on a thread of its own and plays the steps at the dialog. The wait is
// long for a busy machine but ends as soon as the dialog answers.
Result<std::string> answerOf(std::function<Result<std::string>()> ask, std::vector<Step> steps) {
    window();
    Player player{std::move(steps)};
    auto answer = std::async(std::launch::async, std::move(ask));
    const guint ticks = g_timeout_add(20, Player::tick, &player);
    const auto deadline = std::chrono::steady_clock::now() + test::scaled(120s);
    while (answer.wait_for(0s) != std::future_status::ready && std::chrono::steady_clock::now() < deadline)
        g_main_context_iteration(nullptr, TRUE);
    if (answer.wait_for(0s) != std::future_status::ready) {
        ADD_FAILURE() << "the dialog did not answer; steps done: " << player.next << " of " << player.steps.size();
        // Lets the asking thread go, so the run can end.
        player.steps.push_back(respond(GTK_RESPONSE_CANCEL));
        player.steps.erase(player.steps.begin(), player.steps.begin() + long(player.next));
        player.next = 0;
        const auto last = std::chrono::steady_clock::now() + test::scaled(30s);
        while (answer.wait_for(0s) != std::future_status::ready && std::chrono::steady_clock::now() < last)
            g_main_context_iteration(nullptr, TRUE);
        if (answer.wait_for(0s) != std::future_status::ready) {
            std::fprintf(stderr, "the dialog does not even answer Cancel; ending the run\n");
            std::_Exit(1);
        }
    }
    g_source_remove(ticks);
    EXPECT_EQ(player.next, player.steps.size()) << "the dialog answered before the player was done";
    return answer.get();
}

Step select(std::string path) {
    bool asked = false;
    return [path, asked](GtkFileChooser* chooser) mutable {
        if (!std::exchange(asked, true)) gtk_file_chooser_set_filename(chooser, path.c_str());
        return taken(gtk_file_chooser_get_filename(chooser)) == path;
    };
}

Step name(std::string folder, std::string file) {
    bool asked = false;
    return [folder, file, asked](GtkFileChooser* chooser) mutable {
        if (!std::exchange(asked, true)) {
            gtk_file_chooser_set_current_folder(chooser, folder.c_str());
            gtk_file_chooser_set_current_name(chooser, file.c_str());
        }
        return taken(gtk_file_chooser_get_current_folder(chooser)) == folder;
    };
}

// Escape, as the dialog's key binding, and the window manager's close button.
Step escape() {
    return [](GtkFileChooser* chooser) {
        EXPECT_TRUE(gtk_bindings_activate(G_OBJECT(chooser), GDK_KEY_Escape, GdkModifierType(0)));
        return true;
    };
}

Step closeWindow() {
    return [](GtkFileChooser* chooser) {
        gtk_window_close(GTK_WINDOW(chooser));
        return true;
    };
}

// The overwrite question: shown, then answered.
Step answerQuestion(int response) {
    return [response](GtkFileChooser* chooser) {
        GtkDialog* question = shownQuestion(chooser);
        if (question) press(question, response);
        return question != nullptr;
    };
}

class FileDialogTest : public ::testing::Test {
protected:
    test::TempDir dir;
    // Non-ASCII on purpose: players' folders are named in Russian.
    std::string folder = dir / "Профили друзей";
    std::string profile = folder + "/профиль Миши.r2z";

    void SetUp() override {
        fs::create_directories(folder);
        test::writeText(profile, "zip");
    }
};

TEST_F(FileDialogTest, SaveOffersTheProfileKindAndNameAndAnswersTheChosenPath) {
    std::string seen;
    const Step look = [&seen](GtkFileChooser* chooser) {
        seen = std::string(gtk_window_get_title(GTK_WINDOW(chooser))) + " | " +
               taken(gtk_file_chooser_get_current_name(chooser)) + " | " + buttonLabel(chooser, GTK_RESPONSE_ACCEPT) +
               " | " + buttonLabel(chooser, GTK_RESPONSE_CANCEL) + " | " +
               std::to_string(gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE);
        return true;
    };
    auto path = answerOf([&] { return window().app->ChooseProfileFile(true); },
                         {look, name(folder, "наш список.r2z"), respond(GTK_RESPONSE_ACCEPT)});
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_EQ(*path, folder + "/наш список.r2z");
    EXPECT_EQ(seen, "Сохранить профиль | profile.r2z | Сохранить | Отмена | 1");
}

TEST_F(FileDialogTest, TheFilterShowsProfilesInEitherLetterCaseOnly) {
    std::vector<std::string> filters;
    std::string shown;
    const Step look = [&](GtkFileChooser* chooser) {
        GSList* list = gtk_file_chooser_list_filters(chooser);
        for (GSList* f = list; f; f = f->next) filters.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)));
        GtkFileFilter* filter = list ? GTK_FILE_FILTER(list->data) : nullptr;
        g_slist_free(list);
        EXPECT_EQ(gtk_file_chooser_get_filter(chooser), filter) << "the profile filter is not the one in use";
        for (const char* file : {"friends.r2z", "Profile.R2Z", "мой.R2z", "notes.txt", "profile.r2z.zip", "r2z"}) {
            GtkFileFilterInfo info{};
            info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
            info.display_name = file;
            if (filter && gtk_file_filter_filter(filter, &info)) shown += std::string(file) + " ";
        }
        return true;
    };
    for (bool save : {false, true}) {
        filters.clear();
        shown.clear();
        auto path = answerOf([&] { return window().app->ChooseProfileFile(save); }, {look, respond(GTK_RESPONSE_CANCEL)});
        ASSERT_TRUE(path) << path.error().message();
        EXPECT_EQ(filters, std::vector<std::string>{"Профиль мод-менеджера (*.r2z)"}) << "save " << save;
        EXPECT_EQ(shown, "friends.r2z Profile.R2Z мой.R2z ") << "save " << save;
    }
}

TEST_F(FileDialogTest, OpenAnswersTheChosenProfile) {
    std::string title;
    const Step look = [&title](GtkFileChooser* chooser) {
        title = gtk_window_get_title(GTK_WINDOW(chooser));
        EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_OPEN);
        EXPECT_EQ(buttonLabel(chooser, GTK_RESPONSE_ACCEPT), "Открыть");
        return true;
    };
    auto path =
        answerOf([&] { return window().app->ChooseProfileFile(false); }, {look, select(profile), respond(GTK_RESPONSE_ACCEPT)});
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_EQ(*path, profile);
    EXPECT_EQ(title, "Открыть профиль");
}

TEST_F(FileDialogTest, FolderPickerAnswersTheChosenFolder) {
    const std::string game = folder + "/Игра";
    fs::create_directories(game);
    std::string title;
    const Step look = [&title](GtkFileChooser* chooser) {
        title = gtk_window_get_title(GTK_WINDOW(chooser));
        EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
        EXPECT_EQ(buttonLabel(chooser, GTK_RESPONSE_ACCEPT), "Выбрать");
        return true;
    };
    auto path = answerOf([&] { return window().shell->chooseFolder("Папка с игрой Валхейм"); },
                         {look, select(game), respond(GTK_RESPONSE_ACCEPT)});
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_EQ(*path, game);
    EXPECT_EQ(title, "Папка с игрой Валхейм");
}

TEST_F(FileDialogTest, SavingOverAFileAsksFirst) {
    // «Отмена» at the question keeps the dialog; the second answer replaces.
    auto path = answerOf([&] { return window().app->ChooseProfileFile(true); },
                         {name(folder, "профиль Миши.r2z"), respond(GTK_RESPONSE_ACCEPT), answerQuestion(GTK_RESPONSE_CANCEL),
                          respond(GTK_RESPONSE_ACCEPT), answerQuestion(GTK_RESPONSE_ACCEPT)});
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_EQ(*path, profile);
    EXPECT_EQ(test::readText(profile), "zip") << "the dialog itself writes nothing";
}

TEST_F(FileDialogTest, SaveAddsTheExtensionToANameTypedWithoutIt) {
    auto path = answerOf([&] { return window().app->ChooseProfileFile(true); },
                         {name(folder, "наш список"), respond(GTK_RESPONSE_ACCEPT)});
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_EQ(*path, folder + "/наш список.r2z");

    // The completed name is an existing file: shown again with that name, and asked about.
    const Step offersCompleted = [](GtkFileChooser* chooser) {
        return taken(gtk_file_chooser_get_current_name(chooser)) == "профиль Миши.r2z";
    };
    path = answerOf([&] { return window().app->ChooseProfileFile(true); },
                    {name(folder, "профиль Миши"), respond(GTK_RESPONSE_ACCEPT), offersCompleted,
                     respond(GTK_RESPONSE_ACCEPT), answerQuestion(GTK_RESPONSE_ACCEPT)});
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_EQ(*path, profile);
}

TEST_F(FileDialogTest, CancelAndEscapeAnswerNothing) {
    const struct Case {
        const char* what;
        std::function<Result<std::string>()> ask;
        std::vector<Step> steps;
    } cases[] = {
        {"open, Cancel", [] { return window().app->ChooseProfileFile(false); },
         {select(profile), respond(GTK_RESPONSE_CANCEL)}},
        {"save, Cancel", [] { return window().app->ChooseProfileFile(true); },
         {name(folder, "новый.r2z"), respond(GTK_RESPONSE_CANCEL)}},
        {"save, Escape", [] { return window().app->ChooseProfileFile(true); }, {escape()}},
        {"folder, Cancel", [] { return window().shell->chooseFolder("Папка"); },
         {select(folder), respond(GTK_RESPONSE_CANCEL)}},
        {"folder, Escape", [] { return window().shell->chooseFolder("Папка"); }, {escape()}},
        {"open, closed", [] { return window().app->ChooseProfileFile(false); }, {closeWindow()}},
        {"folder, closed", [] { return window().shell->chooseFolder("Папка"); }, {closeWindow()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = answerOf(c.ask, c.steps);
        ASSERT_TRUE(path) << c.what << ": " << path.error().message();
        EXPECT_EQ(*path, "") << c.what;
    }
    EXPECT_EQ(test::filesUnder(folder), std::vector<std::string>{"профиль Миши.r2z"});
}

}  // namespace
}  // namespace dravna
