/*
 * Shows a modal GTK error dialog with one close button and blocks in gtk_dialog_run until it is
 * dismissed; with no default display it returns without showing anything.
 */
#include "shells/gtk/error_box.h"

namespace dravna {

void showErrorBox(GtkWindow* parent, const std::string& title, const std::string& text) {
    if (!gdk_display_get_default()) return;
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Закрыть", GTK_RESPONSE_CLOSE);
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

}  // namespace dravna
