#include "install/repository.h"

#include <re2/re2.h>

#include <set>

#include "core/text.h"

namespace dravna {

namespace {

// A dependency string ends in "-Major.Minor.Patch"; the version is not honoured.
const RE2 kVersionSuffix(R"(-\d+\.\d+\.\d+$)");

constexpr int kMaxDepth = 12;

struct Resolution {
    const HttpClient& client;
    const std::string& origin;
    const std::function<void(const std::string&)>& onCheck;
    std::set<std::string> visited;
    std::vector<tsPackage> order;

    Result<void> visit(const std::string& name, int depth) {
        if (!visited.insert(lowerAscii(name)).second) return {};
        if (depth > kMaxDepth) return fail("слишком глубокая цепочка зависимостей у " + name);
        if (onCheck) onCheck("Проверяю " + name);
        auto package = fetchPackage(client, origin, name);
        if (!package) return std::unexpected(std::move(package).error());
        for (std::string dependency : package->Latest.Dependencies) {
            RE2::Replace(&dependency, kVersionSuffix, "");
            DRAVNA_TRY(visit(dependency, depth + 1));
        }
        order.push_back(std::move(*package));
        return {};
    }
};

}  // namespace

Result<tsPackage> fetchPackage(const HttpClient& client, const std::string& origin, const std::string& fullName) {
    const size_t dash = fullName.find('-');
    if (dash == std::string::npos || dash == 0) return fail("неверное имя пакета " + quoteText(fullName));
    const std::string url =
        origin + "/api/experimental/package/" + fullName.substr(0, dash) + "/" + fullName.substr(dash + 1) + "/";
    auto body = httpGetBody(client, url);
    if (!body) return fail(Error::wrap("пакет " + fullName + ": ", std::move(body).error()));
    tsPackage package;
    DRAVNA_TRY(decodeJson(*body, package, true));
    return package;
}

Result<std::vector<tsPackage>> resolve(const HttpClient& client, const std::string& origin, const std::string& fullName,
                                       const std::function<void(const std::string&)>& onCheck) {
    Resolution r{client, origin, onCheck, {}, {}};
    DRAVNA_TRY(r.visit(fullName, 0));
    return std::move(r.order);
}

}  // namespace dravna
