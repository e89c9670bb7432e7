// The interface API's two offer operations.
#include "application/app.h"
#include "offer/browser.h"
#include "offer/decision.h"
#include "offer/partner_task.h"
#include "platform/environment.h"

namespace dravna {

Offer App::YandexOffer() {
    // Only the YandexNever flag is read under the state lock.
    const bool never = withState([](State& s) { return s.YandexNever; });
    // The config fetch is handed to decideOffer as a callback rather than done here, so the
    // network request happens inside decideOffer.
    return decideOffer(never, browserPaths(*platform.environment), [this]() -> Result<ServiceConfig> {
        ServiceConfig config;
        DRAVNA_TRY(fetchJSON(apiBase() + "/config.json", "config.json", config));
        return config;
    });
}

void App::YandexAnswer(bool accept, bool never, const std::string& link) {
    // A never answer is saved even when the offer is also accepted.
    if (never) {
        withState([](State& s) { s.YandexNever = true; });
        saveState();
    }
    // Nothing runs when the player declines or the link fails isSecureLink.
    if (!accept || !isSecureLink(link)) return;
    PartnerTask task{.client = options.partner,
                     .tempDir = platform.environment->tempDir(),
                     .processes = platform.processes,
                     .emit = [this](const YandexEvent& e) { emit("yandex", encodeJson(e)); },
                     .openLink = [this](const std::string& address) {
                         if (ctx) ctx->openAddress(address);
                     }};
    // The closure owns the moved task and a copy of the link, so both outlive this call.
    tasks.run([task = std::move(task), link] { runPartnerTask(task, link); });
}

}  // namespace dravna
