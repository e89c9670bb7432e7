// The lenient JSON reader into every record type. Whatever a document
// decodes to is written as valid UTF-8, and what was written reads back to
// a record that writes the same text again.

#include <map>
#include <string>

#include "base/records.h"
#include "base/utf8.h"
#include "support/scratch_tree.h"

using namespace dravna;

namespace {

template <class T>
void roundTrip(const json::Value& document) {
    T record{};
    // A refused document leaves a partly read record, which must still write.
    const bool accepted = json::read(document, record, "").has_value();
    const std::string written = encodeJsonIndented(record);
    fuzz::check(isValidUtf8(written), "the writer gave invalid UTF-8", written);
    if (!accepted) return;
    T again{};
    const auto reread = decodeJson(written, again);
    fuzz::check(reread.has_value(), "what was written does not read back",
                written + "\n" + (reread ? "" : reread.error().message()));
    fuzz::check(encodeJsonIndented(again) == written, "a write-read-write changes the text",
                written + "\n" + encodeJsonIndented(again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    if (const auto document = json::parse(text)) {
        [&]<class... T>(std::type_identity<T>...) {
            (roundTrip<T>(*document), ...);
        }(std::type_identity<List<Game>>{}, std::type_identity<List<Mod>>{}, std::type_identity<State>{},
          std::type_identity<Manifest>{}, std::type_identity<ServiceConfig>{}, std::type_identity<AppInfo>{},
          std::type_identity<GameState>{}, std::type_identity<Progress>{}, std::type_identity<Offer>{},
          std::type_identity<YandexEvent>{}, std::type_identity<std::map<std::string, std::string>>{});
    }
    // Package records are read up to the end of their first value.
    if (const auto document = json::parse(text, true)) roundTrip<tsPackage>(*document);
    return 0;
}
