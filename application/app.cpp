/*
 * Construction, teardown, the game lookup and the window operations of App. Window operations
 * forward to the shell and do nothing before startup sets ctx.
 */
#include "application/app.h"

#include "application/settings.h"
#include "platform/environment.h"

namespace dravna {

App::App(Platform platform, AppOptions options) : platform(platform), options(std::move(options)) {
    // Every request goes through the system's proxy.
    if (!platform.environment) return;
    // Each of the four clients gets a proxy callback that captures the environment pointer by
    // value; without an environment no proxy is set.
    for (HttpClient* client : {&this->options.catalogue, &this->options.records, &this->options.packages, &this->options.partner})
        client->proxy = [env = platform.environment](const std::string& url) { return env->proxyFor(url); };
}

// Waiting here keeps background tasks from outliving the members they use.
App::~App() { tasks.wait(); }

void App::secondInstance(const std::vector<std::string>&, const std::string&) {
    if (!ctx) return;
    ctx->unminimise();
    ctx->show();
}

Result<Game> App::game(const std::string& id) {
    {
        // The lookup copies the game under mu, and the failure is built after the lock is
        // released.
        std::lock_guard lock(mu);
        for (const auto& g : games)
            if (g.ID == id) return g;
    }
    return fail("игра " + id + " не найдена");
}

AppInfo App::Info() {
    return AppInfo{.Version = std::string(kVersion), .LastGame = withState([](State& s) { return s.LastGame; })};
}

void App::Minimise() {
    if (ctx) ctx->minimise();
}

void App::ToggleMaximise() {
    if (ctx) ctx->toggleMaximise();
}

void App::Quit() {
    if (ctx) ctx->quit();
}

void App::OpenURL(const std::string& url) {
    // Both allowed schemes are exactly eight characters; a shorter address yields a shorter prefix
    // and matches neither, and anything else is silently ignored.
    const std::string_view scheme = std::string_view(url).substr(0, 8);
    if (scheme != "https://" && scheme != "steam://") return;
    if (ctx) ctx->openAddress(url);
}

void App::emit(const std::string& event, const std::string& json) {
    if (ctx) ctx->emit(event, json);
}

}  // namespace dravna
