#pragma once

// Every record the program reads or writes as JSON, each with its field table:
// field order is the writing order, keys are the JSON keys.

#include <cstdint>
#include <map>
#include <string>

#include "base/json.h"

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
    std::map<std::string, std::string> Folders;
    std::string LastGame;
    bool YandexAsked = false;
    bool YandexNever = false;
    // The archive CDN that last delivered a whole archive; tried first.
    std::string LastCdn;
    std::map<std::string, std::string> ReportsSeen;  // game id -> the log time GameReport last answered
};
constexpr auto jsonFields(std::type_identity<State>) {
    return std::tuple{field("folders", &State::Folders), field("lastGame", &State::LastGame),
                      field("yandexAsked", &State::YandexAsked), field("yandexNever", &State::YandexNever),
                      field("lastCdn", &State::LastCdn), field("reportsSeen", &State::ReportsSeen)};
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
    std::map<std::string, std::string> Installed;
    std::map<std::string, bool> Explicit;
    std::string Proton;  // "", "ready" (winhttp override in place) or "first-run" (no Proton prefix yet)
    List<std::string> Disabled;  // the switched-off packages
    std::map<std::string, List<std::string>> Deps;  // null where the manifest recorded none
};
constexpr auto jsonFields(std::type_identity<GameState>) {
    return std::tuple{field("path", &GameState::Path),          field("found", &GameState::Found),
                      field("manual", &GameState::Manual),      field("bepinex", &GameState::BepInEx),
                      field("modsEnabled", &GameState::ModsEnabled), field("installed", &GameState::Installed),
                      field("explicit", &GameState::Explicit),  field("proton", &GameState::Proton),
                      field("disabled", &GameState::Disabled),  field("deps", &GameState::Deps)};
}

struct InstalledPkg {
    std::string Version;
    List<std::string> Files;
    List<std::string> Dirs;
    bool Explicit = false;
    Timestamp Installed;
    bool Enabled = true;  // false: its files carry the ".old" suffix
    // Full names the installed release depends on; null in manifests older than the field.
    List<std::string> Deps;
};
constexpr auto jsonFields(std::type_identity<InstalledPkg>) {
    return std::tuple{field("version", &InstalledPkg::Version), field("files", &InstalledPkg::Files),
                      field("dirs", &InstalledPkg::Dirs), field("explicit", &InstalledPkg::Explicit),
                      field("installed", &InstalledPkg::Installed), field("enabled", &InstalledPkg::Enabled),
                      field("deps", &InstalledPkg::Deps)};
}

struct Manifest {
    std::map<std::string, InstalledPkg> Packages;
};
constexpr auto jsonFields(std::type_identity<Manifest>) { return std::tuple{field("packages", &Manifest::Packages)}; }

struct tsRelease {
    std::string Version;
    std::string DownloadURL;
    List<std::string> Dependencies;
};
constexpr auto jsonFields(std::type_identity<tsRelease>) {
    return std::tuple{field("version_number", &tsRelease::Version), field("download_url", &tsRelease::DownloadURL),
                      field("dependencies", &tsRelease::Dependencies)};
}

struct tsPackage {
    std::string Namespace;
    std::string Name;
    tsRelease Latest;
};
constexpr auto jsonFields(std::type_identity<tsPackage>) {
    return std::tuple{field("namespace", &tsPackage::Namespace), field("name", &tsPackage::Name),
                      field("latest", &tsPackage::Latest)};
}

struct Progress {
    std::string Pkg;
    std::string Text;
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
    double Share = 0;
};
constexpr auto jsonFields(std::type_identity<YandexEvent>) {
    return std::tuple{field("state", &YandexEvent::State), field("share", &YandexEvent::Share)};
}

// A BepInEx config file of a game folder (Configs).
struct ConfigFileInfo {
    std::string Path;     // relative to the game folder, "/" separators
    std::string Title;    // the plugin's name, «Настройки BepInEx», else the file name
    std::string Plugin;   // from the file's header, when it has one
    std::string Version;
    std::string Guid;
    std::string Package;  // the installed package it belongs to, or ""
};
constexpr auto jsonFields(std::type_identity<ConfigFileInfo>) {
    return std::tuple{field("path", &ConfigFileInfo::Path),       field("title", &ConfigFileInfo::Title),
                      field("plugin", &ConfigFileInfo::Plugin),   field("version", &ConfigFileInfo::Version),
                      field("guid", &ConfigFileInfo::Guid),       field("package", &ConfigFileInfo::Package)};
}

// One setting: String values and defaults as the player reads them (unescaped).
struct ConfigEntry {
    std::string Key;
    std::string Value;
    List<std::string> Description;
    std::string Type;  // "# Setting type", "" for a plain entry
    std::string Default;
    bool HasDefault = false;
    std::string Min;   // the range's bounds with "." as the decimal point, or ""
    std::string Max;
    List<std::string> Values;  // the acceptable values, or the enum's names
    bool Flags = false;
};
constexpr auto jsonFields(std::type_identity<ConfigEntry>) {
    return std::tuple{field("key", &ConfigEntry::Key),         field("value", &ConfigEntry::Value),
                      field("description", &ConfigEntry::Description), field("type", &ConfigEntry::Type),
                      field("default", &ConfigEntry::Default), field("hasDefault", &ConfigEntry::HasDefault),
                      field("min", &ConfigEntry::Min),         field("max", &ConfigEntry::Max),
                      field("values", &ConfigEntry::Values),   field("flags", &ConfigEntry::Flags)};
}

struct ConfigSection {
    std::string Name;  // "" for keys before the first section header
    List<ConfigEntry> Entries;
};
constexpr auto jsonFields(std::type_identity<ConfigSection>) {
    return std::tuple{field("name", &ConfigSection::Name), field("entries", &ConfigSection::Entries)};
}

// A parsed config file (Config, SetConfig). Modified is the file's modification
// time as read; SetConfig refuses a file whose time differs from it.
struct ConfigDocument {
    std::string Path;
    std::string Title;
    std::string Plugin;
    std::string Version;
    std::string Guid;
    std::string Modified;
    List<ConfigSection> Sections;
};
constexpr auto jsonFields(std::type_identity<ConfigDocument>) {
    return std::tuple{field("path", &ConfigDocument::Path),         field("title", &ConfigDocument::Title),
                      field("plugin", &ConfigDocument::Plugin),     field("version", &ConfigDocument::Version),
                      field("guid", &ConfigDocument::Guid),         field("modified", &ConfigDocument::Modified),
                      field("sections", &ConfigDocument::Sections)};
}

// One new value for SetConfig.
struct ConfigChange {
    std::string Section;
    std::string Key;
    std::string Value;
};
constexpr auto jsonFields(std::type_identity<ConfigChange>) {
    return std::tuple{field("section", &ConfigChange::Section), field("key", &ConfigChange::Key),
                      field("value", &ConfigChange::Value)};
}

// One plugin or patcher that failed in the last run, as BepInEx's log tells it.
struct LogProblem {
    std::string Kind;  // "missing-dependency", "incompatible", "duplicate", "exception" or "patcher"
    std::string Plugin;
    std::string Version;
    std::string Guid;
    std::string Package;      // the installed package it belongs to; "" when that cannot be told
    std::string Need;         // the GUID it needs, or is incompatible with
    std::string NeedVersion;  // the version (or range) it needs
    std::string Found;        // the version of Need that is there
    std::string Detail;       // exception and patcher: the error's first line; duplicate: the copy loaded
    List<std::string> Lines;  // the log lines it came from
};
constexpr auto jsonFields(std::type_identity<LogProblem>) {
    return std::tuple{field("kind", &LogProblem::Kind),       field("plugin", &LogProblem::Plugin),
                      field("version", &LogProblem::Version), field("guid", &LogProblem::Guid),
                      field("package", &LogProblem::Package), field("need", &LogProblem::Need),
                      field("needVersion", &LogProblem::NeedVersion), field("found", &LogProblem::Found),
                      field("detail", &LogProblem::Detail),   field("lines", &LogProblem::Lines)};
}

// What BepInEx/LogOutput.log says about the game's last run.
struct GameReport {
    bool Log = false;      // the file exists
    bool Started = false;  // the chainloader started
    std::string Version;   // BepInEx's
    std::string LogTime;   // when the file was last written, RFC 3339
    bool Stale = false;    // written before the last install in the folder
    bool Unseen = false;   // newer than what the previous answer for this game said
    bool Running = false;
    int64_t Loaded = 0;     // plugins loaded
    bool UnityLog = false;  // [Logging.Disk] WriteUnityLog: exceptions in plugins reach the file
    std::string System;
    List<LogProblem> Problems;
    List<std::string> Tail;  // the file's last lines, home folder shortened to "~"
};
constexpr auto jsonFields(std::type_identity<GameReport>) {
    return std::tuple{field("log", &GameReport::Log),           field("started", &GameReport::Started),
                      field("version", &GameReport::Version),   field("logTime", &GameReport::LogTime),
                      field("stale", &GameReport::Stale),       field("unseen", &GameReport::Unseen),
                      field("running", &GameReport::Running),   field("loaded", &GameReport::Loaded),
                      field("unityLog", &GameReport::UnityLog), field("system", &GameReport::System),
                      field("problems", &GameReport::Problems), field("tail", &GameReport::Tail)};
}

// Profiles of other managers (profiles/): one mod of a profile as the page shows it.
struct ProfileMod {
    std::string Name;     // Owner-Name
    std::string Version;  // "" when the profile gave none that reads as one
    bool Enabled = true;
    bool Missing = false;  // the repository does not know it
};
constexpr auto jsonFields(std::type_identity<ProfileMod>) {
    return std::tuple{field("name", &ProfileMod::Name), field("version", &ProfileMod::Version),
                      field("enabled", &ProfileMod::Enabled), field("missing", &ProfileMod::Missing)};
}

// ImportProfile's answer: nothing of it is written anywhere yet.
struct ProfileView {
    std::string Name;
    List<ProfileMod> Mods;
    List<std::string> Configs;  // paths under the game folder, "BepInEx/config/..."
    List<std::string> Refused;  // the archive's other files, never applied
};
constexpr auto jsonFields(std::type_identity<ProfileView>) {
    return std::tuple{field("name", &ProfileView::Name), field("mods", &ProfileView::Mods),
                      field("configs", &ProfileView::Configs), field("refused", &ProfileView::Refused)};
}

struct ConfigsApplied {
    List<std::string> Applied;
    List<std::string> Refused;  // each with its reason
};
constexpr auto jsonFields(std::type_identity<ConfigsApplied>) {
    return std::tuple{field("applied", &ConfigsApplied::Applied), field("refused", &ConfigsApplied::Refused)};
}

// The profile API's answer to an upload.
struct ProfileCreated {
    std::string Key;
};
constexpr auto jsonFields(std::type_identity<ProfileCreated>) { return std::tuple{field("key", &ProfileCreated::Key)}; }

// The "profileDropped" event's value: a .r2z file dropped on the window.
struct DroppedFile {
    std::string Path;
};
constexpr auto jsonFields(std::type_identity<DroppedFile>) { return std::tuple{field("path", &DroppedFile::Path)}; }

}  // namespace dravna
