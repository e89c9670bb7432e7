/*
 * Decides whether to offer the partner browser, and asks the service for its link only after the
 * local checks.
 */
#include "offer/decision.h"

#include "offer/browser.h"

namespace dravna {

bool isSecureLink(std::string_view link) { return link.starts_with("https://"); }

Offer decideOffer(bool never, const std::vector<std::string>& browserPaths,
                  const std::function<Result<ServiceConfig>()>& fetchConfig) {
    if (never || browserInstalled(browserPaths)) return {};
    const auto config = fetchConfig();
    // A failed fetch, or a link that is not https, gives no offer and no error.
    if (!config || !isSecureLink(config->YandexLink)) return {};
    return Offer{.Show = true, .Link = config->YandexLink};
}

}  // namespace dravna
