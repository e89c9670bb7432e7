// Decodes a mods document into records and encodes it back for the page, as
// Mods does; with --generate, writes such a document first, and with
// --generate-wide one whose single mod has COUNT members no field reads.
#include <chrono>
#include <cstdio>
#include <string>

#include "base/files.h"
#include "base/records.h"

using namespace dravna;

// Builds count mods with Cyrillic text, entities-prone characters, list fields and a description
// padded by 420 bytes, then encodes them as a JSON document.
static std::string generate(int count) {
    List<Mod> mods;
    for (int i = 0; i < count; ++i) {
        Mod m;
        m.Slug = "mod-" + std::to_string(i);
        m.Name = "Мод номер " + std::to_string(i) + " & <друзья>";
        m.Author = "Автор" + std::to_string(i % 97);
        m.Pkg = "Author" + std::to_string(i % 97) + "-Mod" + std::to_string(i);
        m.Version = "1." + std::to_string(i % 10) + ".0";
        m.Desc = "Добавляет в игру новые предметы, врагов и музыку; совместим с сетевой игрой. Версия " +
                 std::to_string(i) + ". " + std::string(420, 'x');
        m.Lang = "ru";
        m.Icon = "https://cdn.example/icons/" + std::to_string(i) + ".png";
        m.Dl = 1000LL * i;
        // Dl and DlText follow i: i = 3 gives 3000 and "3 тыс.".
        m.DlText = std::to_string(i) + " тыс.";
        m.Rarity = i % 4 == 0 ? "legendary" : "common";
        m.Lib = i % 9 == 0;
        for (const char* t : {"предметы", "враги", "интерфейс"}) m.Tags.add(t);
        m.Deps.add("BepInEx-BepInExPack-5.4.2100");
        // The day is 1 + i % 9, so it stays a single digit and "0" before it gives 01 to 09.
        m.Updated = "2026-11-0" + std::to_string(1 + i % 9) + "T12:00:00Z";
        for (int s = 0; s < 3; ++s) m.Shots.add("https://cdn.example/shots/" + std::to_string(i) + "-" + std::to_string(s) + ".jpg");
        mods.add(std::move(m));
    }
    return encodeJson(mods);
}

static std::string generateWide(int count) {
    std::string doc = R"([{"name":"wide")";
    // Keys run k0, k1, and so on: count 2 gives [{"name":"wide","k0":0,"k1":1}].
    for (int i = 0; i < count; ++i) doc += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
    return doc + "}]";
}

int main(int argc, char** argv) {
    // Both generate modes take a count and an output file; std::stoi throws on a count that is not
    // a number.
    if (argc == 4 && (std::string(argv[1]) == "--generate" || std::string(argv[1]) == "--generate-wide")) {
        const int count = std::stoi(argv[2]);
        // Exits with 1 if the atomic write fails.
        auto written = writeFileAtomic(argv[3], std::string(argv[1]) == "--generate" ? generate(count) : generateWide(count));
        return written ? 0 : 1;
    }
    // Anything other than one file argument is a usage error, with exit code 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE | --generate COUNT FILE\n", argv[0]);
        return 2;
    }
    auto text = readFile(argv[1]);
    if (!text) return 1;
    List<Mod> mods;
    // A decode failure prints the error message and exits with 1; nothing is written to stdout.
    if (auto r = decodeJson(*text, mods); !r) {
        std::fprintf(stderr, "%s\n", r.error().message().c_str());
        return 1;
    }
    // The decoded records are encoded again and written to stdout.
    const std::string out = encodeJson(mods);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
