#pragma once

// The value rules of BepInEx's type converters: which texts a setting's type
// and constraint accept, how strings are escaped, and how BepInEx reads them.

#include <string>
#include <string_view>

#include "base/error.h"
#include "bepinex/config_file.h"

namespace dravna {

// The bytes to write for a new value of the entry, in the form BepInEx's
// converter reads back as that value; or a Russian error naming the setting
// and what it allows. A String's value is the text the player sees (escaped
// here); other types are written as given, in their normalised form.
Result<std::string> cfgValueText(const CfgEntry& entry, std::string_view value);

// The text the player sees for a raw value of this entry: Strings unescaped.
std::string cfgShownValue(const CfgEntry& entry, std::string_view raw);

// BepInEx's reading of a String value (a drive path such as D:\Games is
// taken as written) and an escaping that reads back as the same text, or
// nullopt when no escaping can.
std::string unescapeCfgString(std::string_view raw);
std::optional<std::string> escapeCfgString(std::string_view text);

}  // namespace dravna
