#pragma once

// The config files of a game folder: which there are, whose they are, and
// reading and changing one by its path relative to the game folder.

#include <string>
#include <vector>

#include "base/error.h"
#include "base/records.h"

namespace dravna {

// Every *.cfg under BepInEx/config (recursively), BepInEx.cfg first, each with
// the installed package it belongs to when that can be told.
std::vector<ConfigFileInfo> listConfigs(const std::string& gameFolder, const Manifest& manifest);

// The real path of a config file named relative to the game folder, or
// «неверный путь к настройкам» for anything but a .cfg inside BepInEx/config
// (a "..", an absolute path, a link that leads out).
Result<std::string> configFilePath(const std::string& gameFolder, const std::string& rel);

// The file's modification time as an opaque text.
std::string configModified(const std::string& path);

Result<ConfigDocument> readConfig(const std::string& gameFolder, const std::string& rel);

// Checks every change first and writes nothing if one is wrong; then replaces
// only the changed values' bytes, atomically. Refused when the file's
// modification time is no longer `modified`. Answers the file as written.
Result<ConfigDocument> changeConfig(const std::string& gameFolder, const std::string& rel,
                                    const std::vector<ConfigChange>& changes, const std::string& modified);

}  // namespace dravna
