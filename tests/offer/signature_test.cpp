/*
 * Checks judgeSignature against checker output strings. Output naming the vendor in any letter
 * case, with surrounding spaces or line ends, passes. Anything else fails with a fixed prefix
 * followed by the trimmed, upper-cased output.
 */
#include <gtest/gtest.h>

#include "offer/signature.h"

namespace dravna {
namespace {

TEST(Signature, OnlyAValidVendorSignaturePasses) {
    // Blank output fails with nothing after the prefix, and a BAD verdict or a misspelled name
    // fails even when the vendor's name appears.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"CN=YANDEX LLC, O=YANDEX LLC, L=Moscow, C=RU\r\n", ""},
        {"  cn=Yandex LLC, o=Yandex LLC\n", ""},
        {"CN=\"Yandex.Browser\"", ""},
        {"BAD NotSigned\r\n", "подпись установщика не Яндекса: BAD NOTSIGNED"},
        {"Bad HashMismatch", "подпись установщика не Яндекса: BAD HASHMISMATCH"},
        {"BAD Yandex", "подпись установщика не Яндекса: BAD YANDEX"},
        {"CN=Other Firm Ltd, O=Other Firm Ltd\n", "подпись установщика не Яндекса: CN=OTHER FIRM LTD, O=OTHER FIRM LTD"},
        {"CN=Yandeks", "подпись установщика не Яндекса: CN=YANDEKS"},
        {" \r\n", "подпись установщика не Яндекса: "},
    };
    for (const auto& [output, error] : cases) {
        SCOPED_TRACE(output);
        auto r = judgeSignature(output);
        // An empty expected message marks a case that must pass.
        if (error.empty()) {
            EXPECT_TRUE(r) << r.error().message();
            continue;
        }
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), error);
    }
}

}  // namespace
}  // namespace dravna
