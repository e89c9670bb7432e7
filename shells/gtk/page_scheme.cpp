/*
 * Serves the page's custom scheme from files compiled into the program. registerPageScheme hooks
 * serve into the web context and marks the scheme as secure and CORS-enabled. serve answers each
 * request with the matching embedded file, its MIME type and its page headers, or with a not-found
 * error.
 */
#include "shells/gtk/page_scheme.h"

#include <string>

#include "page/page_content.h"

namespace dravna {

namespace {

void serve(WebKitURISchemeRequest* request, gpointer) {
    const std::string uri = webkit_uri_scheme_request_get_uri(request);
    const EmbeddedFile* file = isPageAddress(uri) ? pageFile(webkit_uri_scheme_request_get_path(request)) : nullptr;
    if (!file) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "нет файла %s", uri.c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The data is static, so the stream needs no copy and frees nothing.
    GInputStream* stream = g_memory_input_stream_new_from_data(file->data.data(), gssize(file->data.size()), nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(file->data.size()));
    const std::string type(mimeType(file->path));
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    // The header set is created here and handed to the response below, so it gets no unref of its
    // own.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : pageHeaders(file->path))
        soup_message_headers_append(headers, std::string(name).c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The response and the stream were both created here, so their local references are dropped
    // once the request is finished.
    g_object_unref(response);
    g_object_unref(stream);
}

}  // namespace

bool isPageAddress(std::string_view uri) { return uri.starts_with(kPageStart); }

void registerPageScheme(WebKitWebContext* context) {
    const std::string scheme(kPageScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Module scripts load from a custom scheme only when it is secure and CORS-enabled.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace dravna
