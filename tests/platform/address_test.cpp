/*
 * Checks checkAddress, which either returns an address in a normal form or refuses it. The
 * accepting table lower-cases the scheme and host, percent-encodes non-ASCII bytes and quotes,
 * keeps the case of path, query and fragment, and requires each result to come back unchanged when
 * checked again. The refusing table groups the rules: addresses that do not parse, an empty
 * scheme, blocked schemes, web addresses without a host, control and invisible characters, and a
 * set of punctuation.
 */
#include "platform/address.h"

#include <gtest/gtest.h>

namespace dravna {
namespace {

struct Opened {
    const char* address;
    const char* normalised;
};

TEST(CheckAddress, OpensAcceptedAddressesInNormalisedForm) {
    // Percent escapes in the path keep their case, while those in the host are upper-cased, as the
    // last case shows.
    const Opened cases[] = {
        {"https://dravna.ru/lethal-company/", "https://dravna.ru/lethal-company/"},
        {"steam://rungameid/2519830", "steam://rungameid/2519830"},
        {"HTTPS://Dravna.RU/Path?Q=A#Frag", "https://dravna.ru/Path?Q=A#Frag"},
        {"https://dravna.ru/моды", "https://dravna.ru/%D0%BC%D0%BE%D0%B4%D1%8B"},
        {"https://dravna.ru/a%20b", "https://dravna.ru/a%20b"},
        {"https://dravna.ru:8443/x", "https://dravna.ru:8443/x"},
        {"https://user@dravna.ru", "https://user@dravna.ru"},
        {"https://dravna.ru/\"q\"", "https://dravna.ru/%22q%22"},
        {"mailto:team@dravna.ru", "mailto:team@dravna.ru"},
        {"steam:rungameid/1", "steam:rungameid/1"},
        // Hosts with letters beyond ASCII, escapes in lower case (the fuzz
        // target's check: these once normalised again to another form).
        {"http://Я.рф/x", "http://%D0%AF.%D1%80%D1%84/x"},
        {"HTTP://A%4a.Com/%4a", "http://a%4A.com/%4a"},
    };
    for (const auto& c : cases) {
        auto r = checkAddress(c.address);
        // ASSERT ends the test on refusal, so *r is never read from an error result.
        ASSERT_TRUE(r.has_value()) << c.address << ": " << r.error().message();
        EXPECT_EQ(*r, c.normalised) << c.address;
        // The normal form is a fixed point.
        auto again = checkAddress(*r);
        ASSERT_TRUE(again.has_value()) << *r << ": " << again.error().message();
        EXPECT_EQ(*again, *r) << c.address;
    }
}

TEST(CheckAddress, RefusesByEveryRule) {
    // Square brackets are among the refused punctuation, so a bracketed IPv6 host is refused as
    // well.
    const char* refused[] = {
        // does not parse
        "https://dravna.ru/%zz",
        "https://dravna.ru/%4",
        "https://dravna.ru:99999/",
        "https://dravna.ru:8o/",
        "1http://dravna.ru",
        "https://dra\"vna.ru/",
        "https://dravna.ru/\xD0",
        "https://dravna.ru/\xC0\xAF",
        // empty scheme
        "",
        "dravna.ru",
        "//dravna.ru/x",
        ":foo",
        "/path:x",
        "dravna.ru/a:b",
        // script, data, file and ftp schemes, in any letter case
        "javascript:alert(1)",
        "JavaScript://%0aalert",
        "vbscript:msgbox",
        "data:text/html,hi",
        "file:///etc/passwd",
        "FILE:///etc/passwd",
        "ftp://dravna.ru/f",
        // web addresses without a host
        "https://",
        "https:///etc",
        "http://:80/",
        "https:dravna.ru",
        "http://user@/x",
        // control characters, white space, invisible spaces and direction marks
        "https://dravna.ru/\x01",
        "https://dravna.ru/\x7F",
        "https://dravna.ru/\xC2\x85",
        "https://dravna.ru/a b",
        "https://dravna.ru/a\tb",
        "https://dravna.ru/\xC2\xA0",
        "https://dravna.ru/\xE2\x80\x8B",
        "https://dravna.ru/\xE2\x80\x8F",
        "https://dravna.ru/\xE2\x80\xAE",
        "https://dravna.ru/\xE2\x81\xA6",
        "https://dravna.ru/\xEF\xBB\xBF",
        "https://dravna.ru/\xE3\x80\x80",
        // the refused punctuation
        "https://dravna.ru/;",
        "https://dravna.ru/|",
        "https://dravna.ru/`",
        "https://dravna.ru/$",
        "https://dravna.ru/\\",
        "https://dravna.ru/<",
        "https://dravna.ru/>",
        "https://dravna.ru/*",
        "https://dravna.ru/{",
        "https://dravna.ru/}",
        "https://[::1]/",
        "https://dravna.ru/(",
        "https://dravna.ru/)",
        "https://dravna.ru/~",
        "https://dravna.ru/!",
    };
    for (const char* a : refused) {
        auto r = checkAddress(a);
        // The streamed message is built only when the expectation fails, so *r is read only for an
        // address that was wrongly accepted.
        EXPECT_FALSE(r.has_value()) << "accepted: " << a << " as " << *r;
    }
}

}  // namespace
}  // namespace dravna
