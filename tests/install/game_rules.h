#pragma once

// The install rules the placement and extraction tests share.

#include "base/records.h"

namespace dravna::test {

inline InstallRule rule(std::string route, std::vector<std::string> ext, std::string tracking, bool isDefault) {
    InstallRule r{.Route = std::move(route), .Ext = {}, .Tracking = std::move(tracking), .IsDefault = isDefault};
    for (auto& e : ext) r.Ext.add(std::move(e));
    return r;
}

// Four rules: plugins by .dll (default, own folder), config by .cfg, monomod
// by .mm.dll (own folder), patchers (own folder); the loader pack Loader-Pack.
inline Game widgetGame() {
    Game g;
    g.ID = "g";
    g.Name = "Игра";
    g.Supported = true;
    g.Exe.add("Game.exe");
    g.InstallRules.add(rule("BepInEx/plugins", {".dll"}, "subdir", true));
    g.InstallRules.add(rule("BepInEx/config", {".cfg"}, "", false));
    g.InstallRules.add(rule("BepInEx/monomod", {".mm.dll"}, "subdir", false));
    g.InstallRules.add(rule("BepInEx/patchers", {}, "subdir", false));
    g.Modloaders.add(Modloader{.ID = "Loader-Pack", .Root = "LoaderPack"});
    return g;
}

}  // namespace dravna::test
