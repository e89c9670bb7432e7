// The open-address rules: any text the page hands over. An accepted address
// is already in its normal form, is accepted again, and carries nothing the
// rules refuse.

#include <string>

#include "base/url.h"
#include "platform/address.h"
#include "support/scratch_tree.h"

using namespace dravna;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    (void)splitAddress(std::string(text));
    const auto checked = checkAddress(text);
    if (!checked) {
        fuzz::check(!checked.error().message().empty(), "a refusal without a message");
        return 0;
    }
    const auto again = checkAddress(*checked);
    fuzz::check(again.has_value(), "a normalised address is refused", *checked);
    fuzz::check(*again == *checked, "normalising twice changes the address", *checked + " -> " + *again);
    for (const std::string_view refused : {"javascript:", "vbscript:", "jscript:", "livescript:", "data:", "file:", "ftp:"})
        fuzz::check(!checked->starts_with(refused), "a refused scheme passes", *checked);
    fuzz::check(checked->find_first_of(";|`$\\<>*{}()~! \t\r\n") == std::string::npos,
                "a refused character passes", *checked);
    return 0;
}
