#pragma once

// Windows' proxy settings as text: the proxy list ("host:port", or
// "http=host:port;https=host:port") and the bypass list ("<local>;*.lan").

#include <string>
#include <string_view>

namespace dravna {

// The proxy of the list for an address of this scheme ("http", "https"), in
// libcurl's form; "" when the list names none for it.
std::string proxyForScheme(std::string_view list, std::string_view scheme);

// Whether the bypass list names the host: "<local>" for names without a dot,
// otherwise patterns with "*", without regard to letter case.
bool proxyBypassed(std::string_view bypass, std::string_view host);

}  // namespace dravna
