#pragma once

// Profile codes: the repository keeps a profile's text ("#r2modman\n" and the
// base64 of the .r2z) under a key such as 0196de8b-396d-de01-5f61-6e729bce98af.

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/http.h"

namespace dravna {

// The repository refuses larger uploads; the managers refuse them first too.
inline constexpr size_t kMaxProfileUpload = 20'000'000;

// The key in the pasted text (trimmed, lower case), or nothing when it is no key.
std::optional<std::string> profileKey(std::string_view text);

std::string encodeProfileText(std::string_view zipBytes);
// Lenient: "#r2modman" and white space around the base64 are accepted.
Result<std::string> decodeProfileText(std::string_view text);

// origin: the repository's scheme and host. Both speak of failures in Russian:
// a 404 is a code that expired or was mistyped, a 429 asks to wait a minute.
Result<std::string> fetchProfile(const HttpClient& client, const std::string& origin, const std::string& key);
Result<std::string> uploadProfile(const HttpClient& client, const std::string& origin, std::string_view zipBytes);

}  // namespace dravna
