#pragma once

// The parts of an address, read by libcurl's
// URL parser with the path kept as received.

#include <optional>
#include <string>

namespace dravna {

struct AddressParts {
    std::string host;  // as written, letter case kept
    std::string port;  // "" when the address names none
    std::string path;  // "/" when the address has none
};

std::optional<AddressParts> splitAddress(const std::string& address);

}  // namespace dravna
