#pragma once

// Builders for fake Steam folders in a temporary folder.

#include <string>
#include <vector>

#include "base/files.h"
#include "platform/paths.h"
#include "support/test_support.h"

namespace dravna::test {

// A libraryfolders.vdf of Steam's current shape naming these folders, each
// written as Steam writes it (backslashes doubled).
inline std::string libraryFoldersVdf(const std::vector<std::string>& paths) {
    std::string text = "\"libraryfolders\"\n{\n";
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string escaped;
        for (char c : paths[i]) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + escaped +
                "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t}\n\t}\n";
    }
    return text + "}\n";
}

// An appmanifest_<id>.acf; an empty stateFlags leaves the state line out.
inline void writeAppManifest(const std::string& library, const std::string& id, const std::string& stateFlags,
                             const std::string& installDir) {
    std::string text = "\"AppState\"\n{\n\t\"appid\"\t\t\"" + id + "\"\n";
    if (!stateFlags.empty()) text += "\t\"StateFlags\"\t\t\"" + stateFlags + "\"\n";
    text += "\t\"installdir\"\t\t\"" + installDir + "\"\n\t\"LastOwner\"\t\t\"0\"\n}\n";
    writeText(nativeJoin({library, "steamapps", "appmanifest_" + id + ".acf"}), text);
}

// A game folder under the library's "common" folder holding these files.
inline std::string writeGameFolder(const std::string& library, const std::string& name,
                                   const std::vector<std::string>& files) {
    const std::string folder = nativeJoin({library, "steamapps", "common", name});
    std::filesystem::create_directories(fsPath(folder));
    for (const auto& f : files) writeText(nativeJoin({folder, f}), "MZ");
    return folder;
}

}  // namespace dravna::test
