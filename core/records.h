/*
 * Declares the records exchanged as JSON and, for each one, a jsonFields overload chosen by its
 * std::type_identity tag. Each overload returns a tuple of key and member pairs. The tag carries
 * no value and only selects the overload for the record type. Keys are camelCase while members are
 * capitalized, except in the two records whose keys are snake_case.
 */
#pragma once

// Every record the program reads or writes as JSON, each with its field table:
// field order is the writing order, keys are the JSON keys.

#include <cstdint>
#include <map>
#include <string>

#include "core/json.h"

namespace dravna {

struct InstallRule {
    std::string Route;
    List<std::string> Ext;
    std::string Tracking;
    bool IsDefault = false;
};
constexpr auto jsonFields(std::type_identity<InstallRule>) {
    return std::tuple{field("route", &InstallRule::Route), field("ext", &InstallRule::Ext),
                      field("tracking", &InstallRule::Tracking), field("isDefault", &InstallRule::IsDefault)};
}

struct Modloader {
    std::string ID;
    std::string Root;
};
constexpr auto jsonFields(std::type_identity<Modloader>) {
    return std::tuple{field("id", &Modloader::ID), field("root", &Modloader::Root)};
}

struct Game {
    std::string ID;
    std::string Name;
    std::string Ru;
    std::string Cover;
    std::string Hero;
    std::string Blurb;
    // Read through the int64 overload, so a fractional count in the JSON fails to read.
    int64_t Mods = 0;
    std::string SteamID;
    std::string SteamFolder;
    List<std::string> Exe;
    std::string Loader;
    bool Supported = false;
    List<InstallRule> InstallRules;
    List<Modloader> Modloaders;
};
constexpr auto jsonFields(std::type_identity<Game>) {
    return std::tuple{field("id", &Game::ID),
                      field("name", &Game::Name),
                      field("ru", &Game::Ru),
                      field("cover", &Game::Cover),
                      field("hero", &Game::Hero),
                      field("blurb", &Game::Blurb),
                      field("mods", &Game::Mods),
                      field("steamId", &Game::SteamID),
                      field("steamFolder", &Game::SteamFolder),
                      field("exe", &Game::Exe),
                      field("loader", &Game::Loader),
                      field("supported", &Game::Supported),
                      field("installRules", &Game::InstallRules),
                      field("modloaders", &Game::Modloaders)};
}

struct Mod {
    std::string Slug;
    std::string Name;
    std::string Author;
    std::string Pkg;
    std::string Version;
    std::string Desc;
    std::string Lang;
    std::string Icon;
    // Dl is read as an integer and DlText as a separate text; neither is derived from the other
    // here.
    int64_t Dl = 0;
    std::string DlText;
    std::string Rarity;
    bool Lib = false;
    List<std::string> Tags;
    List<std::string> Deps;
    std::string Updated;
    List<std::string> Shots;
};
constexpr auto jsonFields(std::type_identity<Mod>) {
    return std::tuple{field("slug", &Mod::Slug),       field("name", &Mod::Name),       field("author", &Mod::Author),
                      field("pkg", &Mod::Pkg),         field("version", &Mod::Version), field("desc", &Mod::Desc),
                      field("lang", &Mod::Lang),       field("icon", &Mod::Icon),       field("dl", &Mod::Dl),
                      field("dlText", &Mod::DlText),   field("rarity", &Mod::Rarity),   field("lib", &Mod::Lib),
                      field("tags", &Mod::Tags),       field("deps", &Mod::Deps),       field("updated", &Mod::Updated),
                      field("shots", &Mod::Shots)};
}

struct State {
    // A std::map, so each key appears once and keys are written in sorted order.
    std::map<std::string, std::string> Folders;
    std::string LastGame;
    bool YandexAsked = false;
    bool YandexNever = false;
    // The archive CDN that last delivered a whole archive; tried first.
    std::string LastCdn;
};
constexpr auto jsonFields(std::type_identity<State>) {
    return std::tuple{field("folders", &State::Folders), field("lastGame", &State::LastGame),
                      field("yandexAsked", &State::YandexAsked), field("yandexNever", &State::YandexNever),
                      field("lastCdn", &State::LastCdn)};
}

struct AppInfo {
    std::string Version;
    std::string LastGame;
};
constexpr auto jsonFields(std::type_identity<AppInfo>) {
    return std::tuple{field("version", &AppInfo::Version), field("lastGame", &AppInfo::LastGame)};
}

struct GameState {
    std::string Path;
    bool Found = false;
    bool Manual = false;
    bool BepInEx = false;
    bool ModsEnabled = false;
    // Both maps hold each key once and write in key order; a null value leaves the earlier
    // contents in place.
    std::map<std::string, std::string> Installed;
    std::map<std::string, bool> Explicit;
    std::string Proton;  // "", "ready" (winhttp override in place) or "first-run" (no Proton prefix yet)
};
constexpr auto jsonFields(std::type_identity<GameState>) {
    return std::tuple{field("path", &GameState::Path),          field("found", &GameState::Found),
                      field("manual", &GameState::Manual),      field("bepinex", &GameState::BepInEx),
                      field("modsEnabled", &GameState::ModsEnabled), field("installed", &GameState::Installed),
                      field("explicit", &GameState::Explicit),  field("proton", &GameState::Proton)};
}

struct InstalledPkg {
    std::string Version;
    List<std::string> Files;
    List<std::string> Dirs;
    bool Explicit = false;
    // Written as RFC 3339 text; reading fails unless the JSON holds a string in that format.
    Timestamp Installed;
};
constexpr auto jsonFields(std::type_identity<InstalledPkg>) {
    return std::tuple{field("version", &InstalledPkg::Version), field("files", &InstalledPkg::Files),
                      field("dirs", &InstalledPkg::Dirs), field("explicit", &InstalledPkg::Explicit),
                      field("installed", &InstalledPkg::Installed)};
}

struct Manifest {
    // Each package name appears at most once, and packages are written sorted by name.
    std::map<std::string, InstalledPkg> Packages;
};
constexpr auto jsonFields(std::type_identity<Manifest>) { return std::tuple{field("packages", &Manifest::Packages)}; }

struct tsRelease {
    std::string Version;
    std::string DownloadURL;
    List<std::string> Dependencies;
};
constexpr auto jsonFields(std::type_identity<tsRelease>) {
    // Keys here are snake_case, unlike the camelCase keys of the program's other records.
    return std::tuple{field("version_number", &tsRelease::Version), field("download_url", &tsRelease::DownloadURL),
                      field("dependencies", &tsRelease::Dependencies)};
}

struct tsPackage {
    std::string Namespace;
    std::string Name;
    // Latest is a nested object filled through tsRelease's own field table.
    tsRelease Latest;
};
constexpr auto jsonFields(std::type_identity<tsPackage>) {
    return std::tuple{field("namespace", &tsPackage::Namespace), field("name", &tsPackage::Name),
                      field("latest", &tsPackage::Latest)};
}

struct Progress {
    std::string Pkg;
    std::string Text;
    // Share is a double: a JSON integer also reads into it, and a non-finite value is written as
    // null.
    double Share = 0;
};
constexpr auto jsonFields(std::type_identity<Progress>) {
    return std::tuple{field("pkg", &Progress::Pkg), field("text", &Progress::Text), field("share", &Progress::Share)};
}

// One installed package whose newest release differs from the installed one.
struct PackageUpdate {
    std::string Name;  // the manifest's full name
    std::string Installed;
    std::string Latest;
    // Explicit is copied into the record as a plain flag; this header derives nothing from it.
    bool Explicit = false;
};
constexpr auto jsonFields(std::type_identity<PackageUpdate>) {
    return std::tuple{field("name", &PackageUpdate::Name), field("installed", &PackageUpdate::Installed),
                      field("latest", &PackageUpdate::Latest), field("explicit", &PackageUpdate::Explicit)};
}

struct Offer {
    bool Show = false;
    std::string Link;
};
constexpr auto jsonFields(std::type_identity<Offer>) {
    return std::tuple{field("show", &Offer::Show), field("link", &Offer::Link)};
}

// The service's config.json: the partner link, and the archive CDNs
// ("host" or "host:port") that replace the built-in list.
struct ServiceConfig {
    std::string YandexLink;
    List<std::string> Cdns;
};
constexpr auto jsonFields(std::type_identity<ServiceConfig>) {
    return std::tuple{field("yandexLink", &ServiceConfig::YandexLink), field("cdns", &ServiceConfig::Cdns)};
}

// The "yandex" event's value.
struct YandexEvent {
    std::string State;
    // Like Progress::Share, a non-finite value here is written as null.
    double Share = 0;
};
constexpr auto jsonFields(std::type_identity<YandexEvent>) {
    return std::tuple{field("state", &YandexEvent::State), field("share", &YandexEvent::Share)};
}

}  // namespace dravna
