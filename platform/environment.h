#pragma once

#include <string>
#include <string_view>

namespace dravna {

class Environment {
public:
    virtual ~Environment() = default;
    // The variable's value, "" when unset; on Windows the name is matched
    // without regard to letter case.
    virtual std::string get(std::string_view name) const = 0;
    // The user's application-data base folder ("" when there is none).
    virtual std::string dataBase() const = 0;
    virtual std::string tempDir() const = 0;
    virtual std::string homeDir() const = 0;
    // The system's proxy for an address, in libcurl's form ("host:port");
    // "DIRECT" for none, "" to leave it to libcurl (the usual variables).
    virtual std::string proxyFor(const std::string& url) const {
        (void)url;
        return "";
    }
};

}  // namespace dravna
