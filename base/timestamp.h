#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dravna {

// A moment with the zone offset it was written in, so a timestamp read from a
// manifest is written back exactly as it came.
struct Timestamp {
    int64_t unixSeconds = -62135596800;  // 0001-01-01T00:00:00Z, the zero time
    int32_t nanos = 0;
    int32_t offsetSeconds = 0;

    bool operator==(const Timestamp&) const = default;
};

// RFC 3339 with the fraction's trailing zeros trimmed and "Z" for a zero offset.
std::string formatRfc3339(const Timestamp& t);
std::optional<Timestamp> parseRfc3339(std::string_view text);
// The current moment in the machine's local zone.
Timestamp nowLocal();

}  // namespace dravna
