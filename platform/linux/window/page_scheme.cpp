/*
 * Serves the page's custom URI scheme from files compiled into the program. registerPageScheme
 * installs serve as WebKit's handler for kPageScheme and marks the scheme secure and CORS-enabled.
 * For each request, serve turns the path into a file name and looks it up among pageFiles, but
 * only when the address lies under kPageStart. It answers straight from that static memory, with a
 * content type from mimeType and a fixed set of security headers.
 */
#include "platform/linux/window/page_scheme.h"

#include <array>
#include <string>
#include <utility>

#include "platform/linux/window/embedded.h"

namespace dravna {

namespace {

// Searched in order by suffix, and the first match wins. Comparison keeps letter case, so
// "LOGO.PNG" matches no entry. The array size must equal the number of entries.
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

// WebKit's callback for every request of the scheme; the user data is unused, since registration
// passes nullptr.
void serve(WebKitURISchemeRequest* request, gpointer) {
    const std::string uri = webkit_uri_scheme_request_get_uri(request);
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.starts_with("/")) path.erase(0, 1);
    // The bare root, with path "/" or "", is served as the page's index.html.
    if (path.empty()) path = "index.html";
    const EmbeddedFile* file = isPageAddress(uri) ? findFile(pageFiles(), path) : nullptr;
    if (!file) {
        // Any lookup failure reaches WebKit as a not-found error that names the whole address.
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "нет файла %s", uri.c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The data is static, so the stream needs no copy and frees nothing.
    GInputStream* stream = g_memory_input_stream_new_from_data(file->data.data(), gssize(file->data.size()), nullptr);
    // The response is given the exact length of the embedded data.
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(file->data.size()));
    // Copied into a std::string because the WebKit and libsoup calls need a NUL-terminated text.
    const std::string type(mimeType(path));
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    // The type goes into the HTTP headers as well as onto the response itself.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    // Copied to a std::string for the NUL terminator that c_str needs.
    soup_message_headers_append(headers, "Content-Security-Policy", std::string(kContentPolicy).c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    // Releases this function's own references once the response has been handed over.
    g_object_unref(response);
    g_object_unref(stream);
}

}  // namespace

// Does a linear suffix match over kTypes: "fonts/a.woff2" gives "font/woff2". A name with no known
// extension gets the generic binary type.
std::string_view mimeType(std::string_view path) {
    for (const auto& [ext, type] : kTypes)
        if (path.ends_with(ext)) return type;
    return "application/octet-stream";
}

bool isPageAddress(std::string_view uri) { return uri.starts_with(kPageStart); }

void registerPageScheme(WebKitWebContext* context) {
    const std::string scheme(kPageScheme);
    // Registered with no user data and no destroy notifier.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Module scripts load from a custom scheme only when it is secure and CORS-enabled.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    // Both registrations are needed for `<script type="module">` to load from the scheme.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace dravna
