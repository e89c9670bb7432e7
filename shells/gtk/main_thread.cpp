/*
 * Queues f for the GLib main loop: a heap copy runs once as an idle source, then the destroy
 * notify deletes it.
 */
#include "shells/gtk/main_thread.h"

#include <glib.h>

namespace dravna {

void onMainThread(std::function<void()> f) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(f)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace dravna
