/*
 * Checks the page bridge on an App over a FakeMachine: serveMessage answers each JSON call with a
 * resolve or reject script carrying the call's id and gives nothing for a message without an
 * integer id. The script builders must quote text so a page cannot be made to run other code,
 * classifyMessage must tell calls from window requests and the paint notice, and the page scheme
 * must type its files and recognise only its own origin.
 */
#include "page/bridge_protocol.h"

#include <gtest/gtest.h>

#include "page/page_content.h"
#include "shells/gtk/page_scheme.h"
#include "support/test_support.h"

namespace dravna {
namespace {

using test::FakeMachine;
using test::TempDir;

// app is built in the constructor because the machine must get its folders before App takes its
// platform.
class BridgeTest : public ::testing::Test {
protected:
    TempDir dir;
    FakeMachine machine;
    test::RecordingShell shell;
    std::unique_ptr<App> app;

    BridgeTest() {
        machine.useFolders(dir);
        app = std::make_unique<App>(machine.platform());
        app->startup(&shell);
    }
};

// Info answers with the version and an empty last game on fresh state, Minimise reaches the shell,
// and a failing operation rejects with its message; wrong, missing or non-list args, a name the
// table does not expose and no name at all are each refused with their own text.
TEST_F(BridgeTest, SettlesEachCallWithTheScriptThePageExpects) {
    struct Case {
        const char* message;
        const char* script;
    } cases[] = {
        {R"({"id":7,"method":"Info","args":[]})",
         R"(window.__dravna && window.__dravna.resolve(7, {"version":"0.1.0","lastGame":""});)"},
        {R"({"id":8,"method":"Minimise","args":[]})", R"(window.__dravna && window.__dravna.resolve(8, null);)"},
        {R"({"id":9,"method":"GameState","args":["lethal"]})",
         R"(window.__dravna && window.__dravna.reject(9, "игра lethal не найдена");)"},
        // Arguments that do not convert refuse the call before it runs.
        {R"({"id":10,"method":"Launch","args":[5]})",
         R"(window.__dravna && window.__dravna.reject(10, "неверные аргументы вызова Launch");)"},
        {R"({"id":11,"method":"Launch","args":["a","b"]})",
         R"(window.__dravna && window.__dravna.reject(11, "неверные аргументы вызова Launch");)"},
        {R"({"id":12,"method":"SetModsEnabled","args":["lethal","true"]})",
         R"(window.__dravna && window.__dravna.reject(12, "неверные аргументы вызова SetModsEnabled");)"},
        {R"({"id":13,"method":"Info"})",
         R"(window.__dravna && window.__dravna.reject(13, "неверные аргументы вызова Info");)"},
        {R"({"id":14,"method":"Info","args":{}})",
         R"(window.__dravna && window.__dravna.reject(14, "неверные аргументы вызова Info");)"},
        {R"({"id":15,"method":"startup","args":[]})",
         R"(window.__dravna && window.__dravna.reject(15, "неизвестная операция startup");)"},
        {R"({"id":16,"args":[]})",
         R"(window.__dravna && window.__dravna.reject(16, "неверный вызов: нет имени операции");)"},
    };
    for (const auto& c : cases) {
        auto script = serveMessage(*app, c.message);
        ASSERT_TRUE(script.has_value()) << c.message;
        EXPECT_EQ(*script, c.script) << c.message;
    }
    // Minimise is the only window operation recorded.
    EXPECT_EQ(shell.window, std::vector<std::string>{"minimise"});
}

// Without a usable id there is no call to settle, so these get no script: empty, not JSON, not an
// object, no id, an id as text, or a fractional one.
TEST_F(BridgeTest, DropsMessagesWithoutAUsableId) {
    for (const char* message : {"", "not json", "[1]", R"({"method":"Quit","args":[]})",
                                R"({"id":"1","method":"Quit","args":[]})", R"({"id":1.5,"method":"Quit","args":[]})"})
        EXPECT_FALSE(serveMessage(*app, message).has_value()) << message;
    EXPECT_TRUE(shell.window.empty()) << "a dropped message must not run its operation";
}

TEST(BridgeScripts, QuoteTextsSoThePageCannotBeInjected) {
    EXPECT_EQ(rejectScript(3, "a\"b\n</script>"),
              R"(window.__dravna && window.__dravna.reject(3, "a\"b\n\u003c/script\u003e");)");
    EXPECT_EQ(emitScript("progress\");alert(1);//", R"({"share":1})"),
              R"(window.__dravna && window.__dravna.emit("progress\");alert(1);//", {"share":1});)");
}

// Only a string window value or painted true leave the call path; painted false, a numeric window
// and text that is not JSON all fall to it.
TEST(PageMessages, TellCallsWindowRequestsAndThePaintNoticeApart) {
    using Kind = PageMessage::Kind;
    const std::tuple<const char*, Kind, const char*> cases[] = {
        {R"({"id":1,"method":"Info","args":[]})", Kind::Call, ""},
        {R"({"window":"drag"})", Kind::Window, "drag"},
        {R"({"window":"resize-se"})", Kind::Window, "resize-se"},
        {R"({"painted":true})", Kind::Painted, ""},
        // Anything else goes to the method table, which drops or refuses it.
        {R"({"painted":false})", Kind::Call, ""},
        {R"({"window":1})", Kind::Call, ""},
        {"not json", Kind::Call, ""},
    };
    for (const auto& [text, kind, window] : cases) {
        const PageMessage m = classifyMessage(text);
        EXPECT_EQ(m.kind, kind) << text;
        EXPECT_EQ(m.window, window) << text;
    }
}

// Text types carry charset utf-8, an unknown extension is octet-stream, and .js.map is typed by
// its last extension; an address counts as the page only with host app followed by a slash.
TEST(PageScheme, ServesTextWithItsCharsetAndKnowsItsOrigin) {
    const std::pair<const char*, const char*> types[] = {
        {"index.html", "text/html; charset=utf-8"},
        {"assets/index-7wWN3CJu.js", "text/javascript; charset=utf-8"},
        {"assets/index-DuPVza4J.css", "text/css; charset=utf-8"},
        {"assets/onest-cyrillic-400-normal-BTdD9fLi.woff2", "font/woff2"},
        {"assets/logo.svg", "image/svg+xml; charset=utf-8"},
        {"assets/index.js.map", "application/json; charset=utf-8"},
        {"assets/blob", "application/octet-stream"},
    };
    for (const auto& [path, type] : types) EXPECT_EQ(mimeType(path), type) << path;
    EXPECT_TRUE(isPageAddress("dravna://app/"));
    EXPECT_TRUE(isPageAddress("dravna://app/assets/x.js"));
    for (const char* other :
         {"dravna://app", "dravna://app.evil/", "dravna://apps/", "https://dravna.ru/", "about:blank", ""})
        EXPECT_FALSE(isPageAddress(other)) << other;
}

}  // namespace
}  // namespace dravna
