/*
 * Decides whether an address may be handed to the desktop and returns it in a normalised form.
 * checkAddress first scans the whole raw text for malformed UTF-8 and for control, invisible or
 * forbidden characters, and checks every percent escape. Then it splits off and vets the scheme
 * and parses any authority after "//" into userinfo, host and port. It rebuilds the address with
 * scheme and host lowered and every byte outside the URI set percent-encoded. A web address must
 * also have a host.
 */
#include "platform/address.h"

#include "base/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace dravna {

namespace {

constexpr std::string_view kForbidden = ";|`$\\<>*{}[]()~!";
constexpr std::array<std::string_view, 7> kRefusedSchemes = {"javascript", "vbscript", "jscript", "livescript",
                                                             "data",       "file",     "ftp"};

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// A host in lower case but for its escapes, whose hex digits are upper case as
// the ones encoded() writes, so a normalised address normalises to itself.
std::string normalHost(std::string_view host) {
    std::string out = lowerAscii(host);
    // A "%" always has two digits after it here, because checkEscapes ran on the whole address
    // before the host was split off.
    for (size_t i = 0; i + 2 < out.size(); ++i) {
        if (out[i] != '%') continue;
        for (size_t j = i + 1; j <= i + 2; ++j)
            if (out[j] >= 'a' && out[j] <= 'f') out[j] = char(out[j] - 'a' + 'A');
        // Skips the escape's two digits so they are not read as the start of another escape.
        i += 2;
    }
    return out;
}

// One code point of UTF-8 from the front of s; nullopt when the bytes are
// not well-formed (overlong forms and surrogates included).
std::optional<char32_t> nextCodePoint(std::string_view& s) {
    // Callers only call this while s is non-empty.
    const auto b0 = static_cast<unsigned char>(s[0]);
    // The lead byte gives the length: 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4. A continuation
    // byte or 0xF8 and above gives 0 and is refused.
    size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || s.size() < len) return std::nullopt;
    // The mask keeps the lead byte's payload bits: for length 2, 0x7F >> 2 = 0x1F, five bits.
    char32_t cp = len == 1 ? b0 : b0 & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest code point each length may carry. "C0 80" decodes to 0, below 0x80, so the
    // overlong form is refused.
    constexpr std::array<char32_t, 5> kMinimum = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    // Consumes the bytes only on success.
    s.remove_prefix(len);
    return cp;
}

// C0 controls, DEL and the C1 controls.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// White space, the invisible spaces and joiners, and the direction marks,
// embeddings and isolates: all of them can make an address read as another.
bool isInvisibleOrSpace(char32_t c) {
    return c == ' ' || c == 0xA0 || c == 0xAD || c == 0x61C || c == 0x1680 || c == 0x180E ||
           (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x2064) ||
           (c >= 0x2066 && c <= 0x206F) || c == 0x3000 || c == 0xFEFF;
}

Result<void> checkCharacters(std::string_view s) {
    while (!s.empty()) {
        const auto cp = nextCodePoint(s);
        if (!cp) return fail("адрес не разбирается: неверный UTF-8");
        if (isControl(*cp)) return fail("в адресе управляющий символ");
        if (isInvisibleOrSpace(*cp)) return fail("в адресе пробел или невидимый символ");
        // Only ASCII code points are looked up, since char(*cp) would cut a larger one down to its
        // low byte.
        if (*cp < 0x80 && kForbidden.find(char(*cp)) != std::string_view::npos)
            return fail("в адресе недопустимый символ " + std::string(1, char(*cp)));
    }
    return {};
}

Result<void> checkEscapes(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        // The length test refuses an escape cut off at the end, such as "a%4".
        if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2]))
            return fail("адрес не разбирается: неверная %-последовательность");
        i += 2;
    }
    return {};
}

bool isUnreservedOrSubDelim(char c) {
    // The URI grammar's unreserved and sub-delimiter characters.
    return isAlpha(c) || isDigit(c) || std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Bytes a URI may carry as they are; anything else is percent-encoded.
bool isUriChar(char c) {
    // "%" passes through, so an escape already present stays as it is instead of becoming "%25..".
    return isUnreservedOrSubDelim(c) || std::string_view(":/?#[]@%").find(c) != std::string_view::npos;
}

std::string encoded(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : s) {
        if (isUriChar(c)) {
            out += c;
            continue;
        }
        // Each byte of a multi-byte character is encoded alone, so "é" (C3 A9) becomes "%C3%A9".
        const auto b = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

// The scheme before the first ":", or "" when the address has none (no ":",
// or a "/", "?" or "#" comes first).
Result<std::string_view> schemeOf(std::string_view s) {
    const size_t colon = s.find(':');
    // In "/a:b" or "x?y:z" a separator comes before the colon, so there is no scheme and
    // checkAddress refuses it.
    if (colon == std::string_view::npos || s.find_first_of("/?#") < colon) return std::string_view();
    const std::string_view scheme = s.substr(0, colon);
    // ":x" yields an empty scheme, which the caller refuses as no scheme.
    if (scheme.empty()) return scheme;
    if (!isAlpha(scheme[0]) || !std::ranges::all_of(scheme, [](char c) {
            return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
        }))
        return fail("адрес не разбирается: неверная схема");
    return scheme;
}

struct Authority {
    std::string_view userinfo, host, port;
    bool hasUserinfo = false, hasPort = false;
};

Result<Authority> parseAuthority(std::string_view a) {
    Authority out;
    // The last "@" ends the userinfo: "a@b@host" gives userinfo "a@b" and host "host".
    if (const size_t at = a.rfind('@'); at != std::string_view::npos) {
        out.userinfo = a.substr(0, at);
        out.hasUserinfo = true;
        a.remove_prefix(at + 1);
    }
    // The last ":" after the userinfo starts the port; "host:" keeps an empty port and its colon.
    if (const size_t colon = a.rfind(':'); colon != std::string_view::npos) {
        out.port = a.substr(colon + 1);
        out.hasPort = true;
        a = a.substr(0, colon);
        // At most five digits and no more than 65535; the length test keeps stoi from seeing a
        // number too large for it.
        if (out.port.size() > 5 || !std::ranges::all_of(out.port, isDigit) ||
            (!out.port.empty() && std::stoi(std::string(out.port)) > 65535))
            return fail("адрес не разбирается: неверный порт");
    }
    out.host = a;
    // Bytes with the high bit set pass, so a non-ASCII host is kept and later percent-encoded.
    if (!std::ranges::all_of(out.host, [](char c) { return isUnreservedOrSubDelim(c) || c == '%' || (c & 0x80); }))
        return fail("адрес не разбирается: неверное имя хоста");
    return out;
}

}  // namespace

Result<std::string> checkAddress(std::string_view address) {
    // Both checks cover the whole address before any part is split off, so a bad character
    // anywhere refuses it.
    DRAVNA_TRY(checkCharacters(address));
    DRAVNA_TRY(checkEscapes(address));
    auto schemeText = schemeOf(address);
    if (!schemeText) return fail(schemeText.error());
    if (schemeText->empty()) return fail("у адреса нет схемы");
    const std::string scheme = lowerAscii(*schemeText);
    // Compared after lowering, so "JavaScript:" is refused as well.
    if (std::ranges::find(kRefusedSchemes, scheme) != kRefusedSchemes.end())
        return fail("схема " + scheme + " не разрешена");

    std::string_view rest = address.substr(schemeText->size() + 1);
    std::string out = scheme + ":";
    bool hasHost = false;
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        // The authority runs up to the first "/", "?" or "#", or to the end.
        const size_t end = std::min(rest.find_first_of("/?#"), rest.size());
        auto authority = parseAuthority(rest.substr(0, end));
        if (!authority) return fail(authority.error());
        rest.remove_prefix(end);
        hasHost = !authority->host.empty();
        out += "//";
        if (authority->hasUserinfo) out += encoded(authority->userinfo) + "@";
        out += encoded(normalHost(authority->host));
        // The port is copied as written, so "host:0080" keeps its zeros.
        if (authority->hasPort) out += ":" + std::string(authority->port);
    }
    if ((scheme == "http" || scheme == "https") && !hasHost) return fail("у веб-адреса нет хоста");
    // Path, query and fragment are encoded byte by byte; existing escapes stay since "%" is a URI
    // character.
    return out + encoded(rest);
}

}  // namespace dravna
