/*
 * Builds the JavaScript that settles the page's pending calls and delivers events, and decodes
 * what the page posts. serveMessage parses a call and runs it through invoke. It then wraps the
 * result or the error in a resolve or reject script for the same id.
 */
#include "page/bridge_protocol.h"

#include "application/api.h"
#include "base/json.h"

namespace dravna {

namespace {

// A JSON string literal is a JavaScript string literal too.
std::string literal(std::string_view text) { return encodeJson(std::string(text)); }

// The page may be gone or not yet running its script when an answer arrives.
std::string guarded(std::string_view call) { return "window.__dravna && window.__dravna." + std::string(call) + ";"; }

}  // namespace

std::string resolveScript(int64_t id, std::string_view resultJson) {
    // resultJson is inserted as it is, so it must already be valid JSON. Only texts go through
    // literal.
    return guarded("resolve(" + std::to_string(id) + ", " + std::string(resultJson) + ")");
}

std::string rejectScript(int64_t id, std::string_view text) {
    return guarded("reject(" + std::to_string(id) + ", " + literal(text) + ")");
}

std::string emitScript(std::string_view event, std::string_view dataJson) {
    return guarded("emit(" + literal(event) + ", " + std::string(dataJson) + ")");
}

PageMessage classifyMessage(std::string_view message) {
    auto posted = json::parse(message);
    if (!posted || !posted->isObject()) return {};
    // A window request is taken before a painted notice when both are present. Anything else,
    // including text that does not parse, counts as a call.
    if (const json::Value* window = posted->find("window"); window && window->isString())
        return {PageMessage::Kind::Window, window->text};
    // painted must be the boolean true; false or a string is ignored.
    if (const json::Value* painted = posted->find("painted"); painted && painted->isBoolean() && painted->boolean)
        return {PageMessage::Kind::Painted, ""};
    return {};
}

std::optional<std::string> serveMessage(App& app, std::string_view message) {
    auto call = json::parse(message);
    if (!call || !call->isObject()) return std::nullopt;
    const json::Value* id = call->find("id");
    int64_t callId = 0;
    // Without a usable id no reject can be addressed, so the message is dropped.
    if (!id || id->isNull() || !json::read(*id, callId, "id")) return std::nullopt;
    const json::Value* method = call->find("method");
    if (!method || !method->isString()) return rejectScript(callId, "неверный вызов: нет имени операции");
    const json::Value* args = call->find("args");
    // A missing args goes to invoke as a default json::Value.
    auto result = invoke(app, method->text, args ? *args : json::Value());
    // A failing method rejects the call with its error text.
    if (!result) return rejectScript(callId, result.error().message());
    return resolveScript(callId, *result);
}

}  // namespace dravna
