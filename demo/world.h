#pragma once

// The demo world: a catalogue and a package repository generated from the
// small description in demo/world.json, so that the program has something
// real-looking to show and install without internet.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace dravna::demo {

// One archive entry; a path ending in "/" is a folder entry. Stored entries
// keep their size in the archive, so a download takes a while to finish.
struct ArchiveEntry {
    std::string Path;
    std::string Data;
    bool Stored = false;
};

// One package of the repository with its only release.
struct Package {
    std::string Namespace;
    std::string Name;
    std::string Version;
    std::string Desc;
    std::string Created;  // RFC 3339
    std::string Updated;  // RFC 3339
    std::vector<std::string> Deps;  // dependency strings: full name, "-", version
    std::vector<ArchiveEntry> Entries;
};

struct World {
    std::string GamesDoc;
    std::map<std::string, std::string> ModsDocs;  // game id -> its mods document
    std::string ConfigDoc;
    std::vector<Package> Packages;
    std::map<std::string, std::string> Pictures;  // path under /art/ -> SVG
};

// Where the world is served: pictures and download links point there.
struct WorldAddress {
    std::string Base;        // http://127.0.0.1:PORT
    std::string YandexLink;  // config.json's yandexLink; empty gives no offer
};

inline constexpr std::string_view kCatalogue = "/api/client";

using Description = nlohmann::ordered_json;

Result<Description> loadDescription(const std::string& path);
Result<World> makeWorld(const Description& desc, const WorldAddress& address);

std::string fullName(const Package& p);
// The manifest.json every archive of the world carries.
std::string manifestText(const Package& p);

}  // namespace dravna::demo
