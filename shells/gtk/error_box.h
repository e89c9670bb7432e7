#pragma once

// A modal error box with one button «Закрыть»: the crash of the web engine
// and a start that failed. Needs a display; without one it shows nothing.

#include <string>

#include <gtk/gtk.h>

namespace dravna {

void showErrorBox(GtkWindow* parent, const std::string& title, const std::string& text);

}  // namespace dravna
