#include "shells/gtk/window.h"

#include <csignal>

#include <glib-unix.h>

#include "application/app.h"
#include "page/start_failure.h"
#include "shells/gtk/error_box.h"
#include "shells/gtk/gtk_shell.h"
#include "shells/gtk/single_instance.h"

namespace dravna {

namespace {

Handoff thisStart(int argc, char** argv) {
    Handoff h;
    for (int i = 1; i < argc; ++i) h.args.emplace_back(argv[i]);
    char* cwd = g_get_current_dir();
    h.workingDir = cwd;
    g_free(cwd);
    return h;
}

int onCommandLine(GApplication* application, GApplicationCommandLine* line, gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    if (!g_application_command_line_get_is_remote(line)) {
        shell->open(GTK_APPLICATION(application));
        return 0;
    }
    int argc = 0;
    char** argv = g_application_command_line_get_arguments(line, &argc);
    Handoff h;
    for (int i = 1; i < argc; ++i) h.args.emplace_back(argv[i]);
    g_strfreev(argv);
    if (const char* cwd = g_application_command_line_get_cwd(line)) h.workingDir = cwd;
    shell->handOver(std::move(h.args), std::move(h.workingDir));
    return 0;
}

gboolean onTerminate(gpointer data) {
    static_cast<GtkShell*>(data)->quit();
    return G_SOURCE_CONTINUE;
}

Result<int> run(App& app, int argc, char** argv) {
    // Without this the web view stays blank under Xvfb and on some drivers;
    // the variable, when set, still decides.
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    // GtkApplication would end the process itself on a missing display.
    if (!gtk_init_check(&argc, &argv)) return fail("не удалось открыть окно: нет доступа к графическому дисплею");

    // App keeps the shell as its context handle to the end of the process,
    // and its background tasks may still emit after the window is gone.
    auto* shell = new GtkShell(app);
    GtkApplication* application = gtk_application_new(kAppId, G_APPLICATION_HANDLES_COMMAND_LINE);
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(application), nullptr, &error)) {
        Error e = Error::msg(std::string("не удалось запустить программу: ") + error->message);
        g_error_free(error);
        g_object_unref(application);
        return fail(std::move(e));
    }
    // Without a session bus GApplication runs every start as the only one.
    std::unique_ptr<InstanceMailbox> mailbox;
    if (!g_application_get_is_remote(G_APPLICATION(application)) &&
        !g_application_get_dbus_connection(G_APPLICATION(application))) {
        auto claimed =
            claimInstance(kAppId, thisStart(argc, argv), [shell](Handoff h) { shell->handOver(std::move(h.args), std::move(h.workingDir)); });
        if (claimed && !*claimed) {
            g_object_unref(application);
            return 0;
        }
        // Without the lock the program still runs, only not as the single instance.
        if (claimed)
            mailbox = std::move(*claimed);
        else
            g_debug("без защиты от второго запуска: %s", claimed.error().message().c_str());
    }

    g_signal_connect(application, "command-line", G_CALLBACK(onCommandLine), shell);
    const guint term = g_unix_signal_add(SIGTERM, onTerminate, shell);
    const guint interrupt = g_unix_signal_add(SIGINT, onTerminate, shell);
    const bool remote = g_application_get_is_remote(G_APPLICATION(application));
    const int status = g_application_run(G_APPLICATION(application), argc, argv);
    g_source_remove(term);
    g_source_remove(interrupt);
    shell->finish();
    g_object_unref(application);
    if (remote) return status;
    return shell->outcome();
}

}  // namespace

int runWindow(App& app, int argc, char** argv) {
    // This system keeps no start log: the box names the reason alone.
    return endRun(run(app, argc, argv), "", [](const std::string& title, const std::string& text) {
        showErrorBox(nullptr, title, text);
    });
}

}  // namespace dravna
