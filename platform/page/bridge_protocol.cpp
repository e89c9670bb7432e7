/*
 * Translates between page messages and JavaScript snippets. serveMessage parses a JSON call with
 * id, method and args, runs it through invoke, and turns the outcome into a resolve or reject
 * script keyed by that id. emitScript builds event deliveries, and classifyMessage recognises
 * window and painted notices. Every script passes through guarded, so it does nothing when
 * window.__dravna is absent.
 */
#include "platform/page/bridge_protocol.h"

#include "core/api.h"
#include "core/json.h"

namespace dravna {

namespace {

// A JSON string literal is a JavaScript string literal too.
std::string literal(std::string_view text) { return encodeJson(std::string(text)); }

// The page may be gone or not yet running its script when an answer arrives.
std::string guarded(std::string_view call) { return "window.__dravna && window.__dravna." + std::string(call) + ";"; }

}  // namespace

// resultJson is inserted verbatim, so it must already be valid JSON text: id 7 with "[1]" gives
// "window.__dravna && window.__dravna.resolve(7, [1]);".
std::string resolveScript(int64_t id, std::string_view resultJson) {
    return guarded("resolve(" + std::to_string(id) + ", " + std::string(resultJson) + ")");
}

// The message is encoded as a string literal, so quotes or line breaks in it cannot break the
// script.
std::string rejectScript(int64_t id, std::string_view text) {
    return guarded("reject(" + std::to_string(id) + ", " + literal(text) + ")");
}

// The event name is quoted, while dataJson is inserted verbatim as a JSON value.
std::string emitScript(std::string_view event, std::string_view dataJson) {
    return guarded("emit(" + literal(event) + ", " + std::string(dataJson) + ")");
}

// Text that is not JSON, or not an object, gives a default PageMessage. A string "window" field is
// checked first and wins over "painted". "painted" counts only when it is the boolean true, not
// false and not the string "true".
PageMessage classifyMessage(std::string_view message) {
    auto posted = json::parse(message);
    if (!posted || !posted->is_object()) return {};
    if (const auto window = posted->find("window"); window != posted->end() && window->is_string())
        return {PageMessage::Kind::Window, window->get<std::string>()};
    if (const auto painted = posted->find("painted"); painted != posted->end() && painted->is_boolean() && *painted)
        return {PageMessage::Kind::Painted, ""};
    return {};
}

// Without an integer id no answer can be matched on the page, so nullopt is returned and nothing
// is sent back. From the id on, every failure becomes a reject for that id.
std::optional<std::string> serveMessage(App& app, std::string_view message) {
    auto call = json::parse(message);
    if (!call || !call->is_object()) return std::nullopt;
    const auto id = call->find("id");
    if (id == call->end() || !id->is_number_integer()) return std::nullopt;
    const int64_t callId = id->get<int64_t>();
    const auto method = call->find("method");
    if (method == call->end() || !method->is_string())
        return rejectScript(callId, "неверный вызов: нет имени операции");
    const std::string name = method->get<std::string>();
    const auto args = call->find("args");
    // A call without "args" passes a default-constructed json::Value to the operation.
    auto result = invoke(app, name, args == call->end() ? json::Value() : *args);
    if (!result) return rejectScript(callId, result.error().message());
    return resolveScript(callId, *result);
}

}  // namespace dravna
