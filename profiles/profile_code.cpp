/*
 * Turns profile archives into the repository's profile text and back, and moves that text to and
 * from the repository. uploadProfile checks the size, encodes the zip with encodeProfileText and
 * posts it, then checks the returned key with profileKey. fetchProfile gets the text stored under
 * a key and decodes it with decodeProfileText. Transport failures become errors through
 * unreachable, and any status other than 200 through statusError.
 */
#include "profiles/profile_code.h"

#include <array>

#include "base/records.h"
#include "base/text.h"

namespace dravna {

namespace {

constexpr std::string_view kPrefix = "#r2modman";
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A profile text at the upload limit, base64 and prefix included, with room.
constexpr size_t kMaxProfileText = size_t(32) << 20;

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

Error unreachable(Error cause) { return Error::wrap("репозиторий модов недоступен: ", std::move(cause)); }

std::unexpected<Error> statusError(long status) {
    if (status == 404) return fail("Код профиля не найден: он истёк или набран с ошибкой.");
    if (status == 429) return fail("Репозиторий модов просит подождать — попробуйте через минуту.");
    if (status == 413)
        return fail("Профиль больше, чем принимает репозиторий модов. Сохраните его в файл .r2z и передайте файлом.");
    return fail("репозиторий модов ответил " + std::to_string(status));
}

}  // namespace

std::optional<std::string> profileKey(std::string_view text) {
    const std::string key = lowerAscii(trim(text));
    // 36 characters in groups of 8-4-4-4-12, with dashes at positions 8, 13, 18 and 23 and hex
    // digits elsewhere; upper case passes because of lowerAscii.
    if (key.size() != 36) return std::nullopt;
    for (size_t i = 0; i < key.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? key[i] != '-' : !isHex(key[i])) return std::nullopt;
    }
    return key;
}

std::string encodeProfileText(std::string_view bytes) {
    std::string out(kPrefix);
    out += '\n';
    size_t i = 0;
    // Each three bytes become four characters of six bits each, taken from bit 18 down to bit 0.
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    // A tail of one byte gives two characters and "==", and a tail of two bytes gives three
    // characters and "="; e.g. 4 bytes give 4 + 4 characters.
    if (const size_t rest = bytes.size() - i; rest > 0) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

Result<std::string> decodeProfileText(std::string_view text) {
    const auto damaged = [] { return fail("код профиля повреждён: это не данные профиля"); };
    if (!text.starts_with(kPrefix)) return damaged();
    text = trim(text.substr(kPrefix.size()));
    // Maps every byte to its alphabet position, or -1 for any byte outside the alphabet.
    std::array<int8_t, 256> value;
    value.fill(-1);
    for (size_t i = 0; i < kAlphabet.size(); ++i) value[uint8_t(kAlphabet[i])] = static_cast<int8_t>(i);
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0;
    size_t padding = 0;
    // Bits gather in acc, and a byte is taken whenever eight are there; e.g. two characters give
    // 12 bits, which is one byte plus four leftover bits that are dropped.
    for (char c : text) {
        if (c == '=') {
            ++padding;
            continue;
        }
        // Padding may only end the text: a letter after '=', a byte outside the alphabet or white
        // space inside the base64 rejects it.
        if (padding > 0 || value[uint8_t(c)] < 0) return damaged();
        acc = (acc << 6) | uint32_t(value[uint8_t(c)]);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    // More than two '=' signs, or no bytes at all, is not profile data.
    if (padding > 2 || out.empty()) return damaged();
    return out;
}

Result<std::string> fetchProfile(const HttpClient& client, const std::string& origin, const std::string& key) {
    auto reply = httpGetReply(client, origin + "/api/experimental/legacyprofile/get/" + key + "/", kMaxProfileText);
    if (!reply) return std::unexpected(unreachable(std::move(reply).error()));
    if (reply->answer.status != 200) return statusError(reply->answer.status);
    return decodeProfileText(reply->body);
}

Result<std::string> uploadProfile(const HttpClient& client, const std::string& origin, std::string_view zipBytes) {
    // The size shows in whole megabytes rounded down, so 20,500,000 bytes reads as 20.
    if (zipBytes.size() > kMaxProfileUpload)
        return fail("Профиль занимает " + std::to_string(zipBytes.size() / 1'000'000) +
                    " МБ, а репозиторий модов принимает до 20 МБ. Сохраните его в файл .r2z и передайте файлом.");
    auto reply = httpPostReply(client, origin + "/api/experimental/legacyprofile/create/", encodeProfileText(zipBytes),
                               "application/octet-stream", size_t(1) << 20);
    if (!reply) return std::unexpected(unreachable(std::move(reply).error()));
    if (reply->answer.status != 200) return statusError(reply->answer.status);
    ProfileCreated created;
    auto decoded = decodeJson(reply->body, created);
    // The key must also pass profileKey, so it comes back trimmed and in lower case, or the reply
    // counts as unreadable.
    auto checked = decoded ? profileKey(created.Key) : std::nullopt;
    if (!checked) return fail("репозиторий модов прислал непонятный ответ вместо кода");
    return *checked;
}

}  // namespace dravna
