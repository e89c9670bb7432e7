#pragma once

#include <string>
#include <vector>

namespace dravna {

enum class RegistryRoot { CurrentUser, LocalMachine };

// Read-only registry. Each key is opened with query-value access only.
class Registry {
public:
    virtual ~Registry() = default;
    // The REG_SZ or REG_EXPAND_SZ values of one key, as stored (not expanded),
    // read while the key is open once; a missing key, value or other type
    // gives "" for that name.
    virtual std::vector<std::string> readStrings(RegistryRoot root, const std::string& key,
                                                 const std::vector<std::string>& names) = 0;
};

}  // namespace dravna
