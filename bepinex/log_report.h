#pragma once

// Reading BepInEx/LogOutput.log: whether BepInEx started in the last run,
// which plugins failed and why. Never fails on what the file holds.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/records.h"

namespace dravna {

// How much of the file is read at most: its first 256 KiB (the start-up lines
// and the chainloader's messages) and the rest from its end.
inline constexpr size_t kLogReadLimit = 8 << 20;
inline constexpr size_t kLogHeadPart = 256 << 10;
inline constexpr size_t kLogTailLines = 60;

// What was read of the file. gap: bytes between the head and the tail were
// skipped, so the tail starts within a line.
struct LogWindow {
    std::string head;
    std::string tail;
    bool gap = false;
};
// Nothing when the file cannot be opened.
std::optional<LogWindow> readLogWindow(const std::string& path, size_t limit = kLogReadLimit,
                                       size_t headPart = kLogHeadPart);

// What the log alone tells: the report's Started, Version, Loaded, Problems
// (without Package) and Tail, and the plugins that loaded.
struct ParsedLog {
    GameReport report;
    std::map<std::string, std::string> loaded;  // plugin name -> version
};
ParsedLog parseLog(const LogWindow& window);

// What tells a plugin's installed package: the manifest's packages and, from
// the plugins' config headers, the GUID of each plugin name.
struct PackageHints {
    Manifest manifest;
    std::map<std::string, std::string> guidOf;  // plugin name -> GUID
};
// Fills each problem's GUID and Package where they can be told, and turns a
// "missing" dependency that did load at another version into `incompatible`.
void attachPackages(ParsedLog& log, const PackageHints& hints);

// Plugin name -> GUID from "## Settings file was created by plugin NAME vX"
// and "## Plugin GUID: GUID" at the top of each BepInEx/config/*.cfg.
std::map<std::string, std::string> pluginGuids(const std::string& gameFolder);

// [Logging.Disk] WriteUnityLog of BepInEx/config/BepInEx.cfg; off when absent.
bool writesUnityLog(const std::string& gameFolder);

}  // namespace dravna
