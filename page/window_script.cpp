/*
 * Builds the scripts the window shells put into the page and reads back what the page reports
 * about edges. windowScript writes the edge width into the embedded drag script. edgeAt and
 * edgeNamed turn a point or a name into a WindowEdge, and resizableScript builds the call that
 * switches edge resizing on or off.
 */
#include "page/window_script.h"

#include <array>
#include <utility>

#include "page/embedded.h"

namespace dravna {

std::string windowScript(int edgePixels) {
    const EmbeddedFile* file = findFile(shellFiles(), "page/window_drag.js");
    std::string script(file ? file->data : "");
    const std::string_view token = "DRAVNA_EDGE";
    // Only the last occurrence of the token is replaced; a missing file gives an empty script with
    // nothing to replace.
    if (const size_t at = script.rfind(token); at != std::string::npos)
        script.replace(at, token.size(), std::to_string(edgePixels));
    return script;
}

WindowEdge edgeAt(double x, double y, double width, double height, double edgePixels) {
    const bool left = x < edgePixels, right = x >= width - edgePixels;
    const bool top = y < edgePixels, bottom = y >= height - edgePixels;
    // Corners are tested before sides, so with edge 6 a point at (2, 3) in an 800 by 600 window is
    // NorthWest rather than North or West.
    if (top && left) return WindowEdge::NorthWest;
    if (top && right) return WindowEdge::NorthEast;
    if (bottom && left) return WindowEdge::SouthWest;
    if (bottom && right) return WindowEdge::SouthEast;
    if (top) return WindowEdge::North;
    if (bottom) return WindowEdge::South;
    if (left) return WindowEdge::West;
    if (right) return WindowEdge::East;
    return WindowEdge::None;
}

WindowEdge edgeNamed(std::string_view name) {
    constexpr std::array<std::pair<std::string_view, WindowEdge>, 8> edges = {{
        {"n", WindowEdge::North},
        {"s", WindowEdge::South},
        {"w", WindowEdge::West},
        {"e", WindowEdge::East},
        {"nw", WindowEdge::NorthWest},
        {"ne", WindowEdge::NorthEast},
        {"sw", WindowEdge::SouthWest},
        {"se", WindowEdge::SouthEast},
    }};
    for (const auto& [edgeName, edge] : edges)
        if (edgeName == name) return edge;
    return WindowEdge::None;
}

std::string resizableScript(bool resizable) {
    return std::string("window.__dravnaWindow && window.__dravnaWindow.setResizable(") +
           (resizable ? "true" : "false") + ");";
}

}  // namespace dravna
