#pragma once

// The page's side of the wire: a call arrives as {"id", "method", "args"} and
// is settled by evaluating window.__dravna.resolve / reject; events go out
// through window.__dravna.emit. No GTK here, so it is testable on its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "application/app.h"

namespace dravna {

std::string resolveScript(int64_t id, std::string_view resultJson);
std::string rejectScript(int64_t id, std::string_view text);
std::string emitScript(std::string_view event, std::string_view dataJson);

// WebView2 gives the page one channel for everything it posts: calls, the
// window script's requests ({"window": "drag"}) and the notice that its
// first render has painted ({"painted": true}).
struct PageMessage {
    enum class Kind { Call, Window, Painted };
    Kind kind = Kind::Call;
    std::string window;  // the request, for Kind::Window
};
PageMessage classifyMessage(std::string_view message);

// Runs one message of the page through the method table and answers the
// script that settles its promise; nullopt for a message without a usable id,
// since nothing on the page waits for it.
std::optional<std::string> serveMessage(App& app, std::string_view message);

}  // namespace dravna
