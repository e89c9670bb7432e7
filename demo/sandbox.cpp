/*
 * Lays out a fake home for the demo: a Steam root with two libraries, game folders, app manifests
 * and library lists. It answers where each described game ended up. makeSandbox places each game
 * by its "sandbox" value and gathers app ids per Library, and only then writes libraryfolders.vdf
 * from them. Game files are written only when missing, so a second run over the same home keeps
 * them.
 */
#include "demo/sandbox.h"

#include <filesystem>
#include <vector>

#include "base/files.h"
#include "demo/text.h"

namespace dravna::demo {

using Json = Description;

namespace {

struct Library {
    std::string Path;
    std::vector<std::string> Apps;  // Steam ids installed there
};

// Libraries are keyed by their position, 0 for the Steam root, and contentid is the fixed base
// minus that index, so each library gets its own. An app's size is 1000000 plus 7919 per character
// of its id, so a six-digit id gets 1047514.
std::string libraryFolders(const std::vector<Library>& libraries) {
    std::string vdf = "\"libraryfolders\"\n{\n";
    for (size_t i = 0; i < libraries.size(); ++i) {
        const Library& lib = libraries[i];
        vdf += fill("\t\"{}\"\n\t{\n\t\t\"path\"\t\t\"{}\"\n\t\t\"label\"\t\t\"\"\n", i, lib.Path);
        vdf += fill("\t\t\"contentid\"\t\t\"{}\"\n\t\t\"totalsize\"\t\t\"0\"\n", 6538367972122175575ULL - i);
        vdf += "\t\t\"update_clean_bytes_tally\"\t\t\"0\"\n\t\t\"time_last_update_verified\"\t\t\"0\"\n\t\t\"apps\"\n\t\t{\n";
        for (const auto& app : lib.Apps) vdf += fill("\t\t\t\"{}\"\t\t\"{}\"\n", app, 1'000'000 + app.size() * 7919);
        vdf += "\t\t}\n\t}\n";
    }
    return vdf + "}\n";
}

// Only the id, name and install folder come from the game; the other fields are fixed. A missing
// key or a value of the wrong type throws, which makeSandbox turns into an error.
std::string appManifest(const Json& g) {
    const std::string id = g.at("steamId");
    return fill(
        "\"AppState\"\n{\n\t\"appid\"\t\t\"{}\"\n\t\"Universe\"\t\t\"1\"\n\t\"name\"\t\t\"{}\"\n\t\"StateFlags\"\t\t\"4\"\n"
        "\t\"installdir\"\t\t\"{}\"\n\t\"lastupdated\"\t\t\"1702688752\"\n\t\"SizeOnDisk\"\t\t\"1102323116\"\n"
        "\t\"buildid\"\t\t\"12967476\"\n\t\"LastOwner\"\t\t\"0\"\n\t\"AutoUpdateBehavior\"\t\t\"0\"\n}\n",
        id, g.at("name").get<std::string>(), g.at("steamFolder").get<std::string>());
}

Result<void> writeIfMissing(const std::string& path, const std::string& data) {
    // An existing regular file is left as it is, so a second run keeps changes made since.
    if (isRegularEntry(path)) return {};
    DRAVNA_TRY(makeDirs(fsPath(path).parent_path().string()));
    return writeFileAtomic(path, data);
}

// The start of a user.reg as Proton's first start leaves it: Wine's own
// overrides only, so Dravna has to add winhttp.
std::string protonUserReg() {
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n\n"
           "[Control Panel\\\\Desktop] 1702688752\n#time=1da2f6c1e0b3a6c\n\"FontSmoothing\"=\"2\"\n"
           "\"LogPixels\"=dword:00000060\n\n"
           "[Software\\\\Wine\\\\DllOverrides] 1702688760\n#time=1da2f6c1e9f7b2c\n\"d3d11\"=\"native\"\n"
           "\"dxgi\"=\"native\"\n\n"
           "[Software\\\\Wine\\\\Drivers] 1702688752\n#time=1da2f6c1e0b3a9c\n\"Graphics\"=\"x11\"\n";
}

// A Unity game's folder as Steam leaves it: the executable, the player and the data folder.
Result<void> makeGameFolder(const Json& g, const std::string& folder) {
    const auto exe = g.at("exe").get<std::vector<std::string>>();
    // A game with no executable listed gets no folder at all.
    if (exe.empty()) return {};
    DRAVNA_TRY(writeIfMissing(folder + "/" + exe.front(), "MZ demo game executable\n"));
    DRAVNA_TRY(writeIfMissing(folder + "/UnityPlayer.dll", "MZ demo player\n"));
    // The data folder is named after the executable's stem: "Game.exe" gives "Game_Data".
    const std::string stem = fsPath(exe.front()).stem().string();
    return writeIfMissing(folder + "/" + stem + "_Data/globalgamemanagers", "demo\n");
}

void linkIfMissing(const std::string& target, const std::string& link) {
    std::error_code ec;
    // symlink_status looks at the link itself, so even a link whose target is gone counts as
    // present. A failure to create the link is ignored.
    if (std::filesystem::exists(std::filesystem::symlink_status(fsPath(link)))) return;
    std::filesystem::create_directory_symlink(fsPath(target), fsPath(link), ec);
}

}  // namespace

Result<SandboxFolders> makeSandbox(const Json& desc, const std::string& home) {
    try {
        const std::string steam = home + "/.local/share/Steam";
        std::vector<Library> libraries = {{steam, {}}, {home + "/SteamLibrary", {}}};
        SandboxFolders folders;
        for (const auto& g : desc.at("games")) {
            const std::string id = g.at("id");
            const std::string where = g.at("sandbox");
            const std::string dir = g.at("steamFolder");
            // Every game appears in the answer, with an empty folder unless it is placed below.
            folders[id] = "";
            if (where == "absent") continue;
            if (where == "outside-steam") {
                folders[id] = home + "/Games/" + dir;
                DRAVNA_TRY(makeGameFolder(g, folders[id]));
                continue;
            }
            // Any value other than "absent", "outside-steam" and "steam-second-library" puts the
            // game in the Steam root's own library.
            Library& lib = libraries[where == "steam-second-library" ? 1 : 0];
            lib.Apps.push_back(g.at("steamId"));
            folders[id] = lib.Path + "/steamapps/common/" + dir;
            DRAVNA_TRY(makeGameFolder(g, folders[id]));
            // One game has been started once, so its Proton prefix exists;
            // the others show the page's first-start line.
            if (g.value("protonPrefix", false))
                DRAVNA_TRY(writeIfMissing(lib.Path + "/steamapps/compatdata/" + g.at("steamId").get<std::string>() +
                                              "/pfx/user.reg",
                                          protonUserReg()));
            // The app manifest is rewritten on every run, unlike the files above.
            DRAVNA_TRY(makeDirs(lib.Path + "/steamapps"));
            DRAVNA_TRY(writeFileAtomic(lib.Path + "/steamapps/appmanifest_" + g.at("steamId").get<std::string>() + ".acf",
                                       appManifest(g)));
        }
        // The list is written after the loop because it needs every library's app ids.
        const std::string vdf = libraryFolders(libraries);
        DRAVNA_TRY(makeDirs(steam + "/steamapps"));
        DRAVNA_TRY(makeDirs(steam + "/config"));
        DRAVNA_TRY(writeFileAtomic(steam + "/steamapps/libraryfolders.vdf", vdf));
        DRAVNA_TRY(writeFileAtomic(steam + "/config/libraryfolders.vdf", vdf));
        DRAVNA_TRY(writeIfMissing(steam + "/steam.sh", "#!/bin/sh\necho 'Steam is not part of the demo' >&2\nexit 1\n"));
        // Only the owner's execute bit is added; other permissions stay.
        std::filesystem::permissions(fsPath(steam + "/steam.sh"), std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
        DRAVNA_TRY(makeDirs(home + "/.steam"));
        // Both links point at the one Steam root and are made only when nothing sits at the link
        // path.
        linkIfMissing(steam, home + "/.steam/steam");
        linkIfMissing(steam, home + "/.steam/root");
        return folders;
    } catch (const std::exception& e) {
        return fail(std::string("песочница: ") + e.what());
    }
}

}  // namespace dravna::demo
