/*
 * Builds the scripts injected into window shells: the embedded window_drag.js with its edge width
 * filled in, and a one-line resizability toggle.
 */
#include "platform/page/window_script.h"

#include "platform/page/embedded.h"

namespace dravna {

std::string windowScript(int edgePixels) {
    const EmbeddedFile* file = findFile(shellFiles(), "page/window_drag.js");
    // A missing file yields an empty script.
    std::string script(file ? file->data : "");
    const std::string_view token = "DRAVNA_EDGE";
    // Only the last DRAVNA_EDGE is replaced, for example by "6" for kResizeEdge.
    if (const size_t at = script.rfind(token); at != std::string::npos)
        script.replace(at, token.size(), std::to_string(edgePixels));
    return script;
}

std::string resizableScript(bool resizable) {
    return std::string("window.__dravnaWindow && window.__dravnaWindow.setResizable(") +
           (resizable ? "true" : "false") + ");";
}

}  // namespace dravna
