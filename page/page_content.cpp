/*
 * Finds the embedded file for a request path inside the page's origin and the headers it is served
 * with. pageFile strips one leading slash, treats an empty path as the index document and looks
 * the rest up among the page's files. pageHeaders puts the Content-Type from mimeType beside the
 * content policy and the no-sniff header.
 */
#include "page/page_content.h"

#include <array>
#include <utility>

namespace dravna {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes = {{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json; charset=utf-8"},
    {".txt", "text/plain; charset=utf-8"},
    {".svg", "image/svg+xml; charset=utf-8"},
    {".png", "image/png"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".ttf", "font/ttf"},
    {".map", "application/json; charset=utf-8"},
}};

}  // namespace

std::string_view mimeType(std::string_view path) {
    // Matches on the path's ending with letter case as given, so "A.HTML" falls through to the
    // octet-stream type.
    for (const auto& [ext, type] : kTypes)
        if (path.ends_with(ext)) return type;
    return "application/octet-stream";
}

const EmbeddedFile* pageFile(std::string_view urlPath) {
    if (urlPath.starts_with("/")) urlPath.remove_prefix(1);
    if (urlPath.empty()) urlPath = "index.html";
    return findFile(pageFiles(), urlPath);
}

std::vector<Header> pageHeaders(std::string_view path) {
    return {{"Content-Type", std::string(mimeType(path))},
            {"Content-Security-Policy", std::string(kContentPolicy)},
            {"X-Content-Type-Options", "nosniff"}};
}

}  // namespace dravna
