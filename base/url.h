#pragma once

// The parts of an address, read by libcurl's
// URL parser with the path kept as received.

#include <optional>
#include <string>
#include <string_view>

namespace dravna {

struct AddressParts {
    std::string host;  // as written, letter case kept
    std::string port;  // "" when the address names none
    std::string path;  // "/" when the address has none
};

std::optional<AddressParts> splitAddress(const std::string& address);

// text as one path segment: every byte but the unreserved ones
// percent-encoded, and "." and ".." wholly, so that no text leaves its
// segment.
std::string pathSegment(std::string_view text);

}  // namespace dravna
