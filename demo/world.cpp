/*
 * Turns a parsed JSON description into a World made of packages with archive contents, one mods
 * document per game, a games and a config document, and SVG pictures. makeWorld runs one Builder.
 * The Builder reads the word lists, adds the loader package, then the libraries, then each game's
 * mods. It records each package's version on the way, so later dependency strings can be formed.
 * Random choices come from std::mt19937 generators with fixed seeds, so the same description
 * yields the same world. Missing or mistyped description fields surface as JSON exceptions, which
 * makeWorld turns into an error.
 */
#include "demo/world.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "base/files.h"
#include "base/records.h"
#include "demo/art.h"
#include "demo/text.h"

namespace dravna::demo {

using Json = Description;
using Out = nlohmann::ordered_json;

namespace {

// A fixed seed per game, so every start serves the same world.
struct Dice {
    std::mt19937 gen;
    explicit Dice(unsigned seed) : gen(seed) {}
    // The draw is taken modulo n; n <= 0 gives 0 instead of dividing by zero. chance(30) is true
    // when a draw in 0..99 lands below 30.
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(gen() % static_cast<unsigned>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    const std::string& of(const std::vector<std::string>& v) { return v[static_cast<size_t>(below(static_cast<int>(v.size())))]; }
};

struct Words {
    std::vector<std::string> adjectives, authors, tags, rarities, descriptions, addenda;
};

// A moment some days before the world's fixed "today", as RFC 3339.
std::string dateText(int daysAgo, int minuteOfDay) {
    using namespace std::chrono;
    // The count runs back from a fixed day rather than the clock, so dates stay the same between
    // runs. minuteOfDay 90 gives 01:30.
    const year_month_day ymd{sys_days{year{2025} / October / 1} - days{daysAgo}};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:00Z", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), minuteOfDay / 60 % 24, minuteOfDay % 60);
    return buf;
}

// "12,4 тыс.", "124 тыс.", "1,2 млн", as the service writes counts.
std::string dlText(long long n) {
    // t is the count in tenths of the unit. 12,345 gives 123, shown as "12,3 тыс.". 5,000 gives
    // 50, shown as "5 тыс." because a zero tenth is dropped. 124,000 gives 1240, shown as "124
    // тыс." because three-digit counts carry no tenth.
    auto tenths = [](long long t, const char* unit) {
        if (t >= 1000 || t % 10 == 0) return fill("{} {}", t / 10, unit);
        return fill("{},{} {}", t / 10, t % 10, unit);
    };
    // 1,234,567 gives 12 tenths of a million, "1,2 млн".
    if (n >= 1'000'000) return tenths(n / 100'000, "млн");
    if (n >= 1000) return tenths(n / 100, "тыс.");
    return std::to_string(n);
}

std::string dataUri(const std::string& svg) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "data:image/svg+xml,";
    for (unsigned char c : svg) {
        // Any byte outside letters, digits and this punctuation becomes %XX in upper-case hex: a
        // space gives %20 and '<' gives %3C. Each byte of a UTF-8 letter is escaped on its own.
        if (std::isalnum(c) || std::string_view("-_.!~*()/:;=,").find(static_cast<char>(c)) != std::string_view::npos) {
            uri += static_cast<char>(c);
            continue;
        }
        uri += '%';
        uri += hex[c >> 4];
        uri += hex[c & 15];
    }
    return uri;
}

std::string slugOf(const std::string& name) {
    std::string s;
    for (char c : name) {
        // Spaces and dots become a single dash, never at the start and never doubled, so "Big Mod.
        // Two" gives "big-mod-two".
        if (c == ' ' || c == '.') {
            if (!s.empty() && s.back() != '-') s += '-';
            continue;
        }
        s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

std::string withoutSpaces(std::string s) {
    std::erase(s, ' ');
    return s;
}

std::string initials(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::isupper(static_cast<unsigned char>(name[i]))) out += name[i];
    // At most the first two capitals are kept: "Better Boss Fights" gives "BB", and a name with
    // none gives "".
    return out.substr(0, 2);
}

// Major is 1 to 3, minor 0 to 9 and patch 0 to 19.
std::string version(Dice& dice) { return fill("{}.{}.{}", 1 + dice.below(3), dice.below(10), dice.below(20)); }

// Bytes that look like an assembly at a glance; nothing runs them.
std::string fakeAssembly(const std::string& owner, const std::string& file) {
    // "MZ" is how Windows executables begin; twelve copies of the line give the file some size.
    std::string data = "MZ";
    for (int i = 0; i < 12; ++i) data += fill("demo assembly {} of {}\n", file, owner);
    return data;
}

// Stored is false, so these entries are not kept at full size the way stored ones are.
ArchiveEntry text(std::string path, std::string data) { return {std::move(path), std::move(data), false}; }

std::string readmeText(const Package& p) { return fill("# {}\n\n{}\n", p.Name, p.Desc); }

// Mods are laid out the ways authors really do it, so every install rule
// gets used: by folder, by extension, with and without a "BepInEx" folder.
std::vector<ArchiveEntry> modEntries(const Package& p, int layout) {
    const std::string& n = p.Name;
    const std::string owner = fullName(p);
    std::vector<ArchiveEntry> e = {text("manifest.json", manifestText(p)), text("README.md", readmeText(p))};
    // Libraries always pass 0. Game mods pass their index, so a game's mods take the five layouts
    // in turn.
    switch (layout % 5) {
    case 0:
        e.push_back(text("plugins/" + n + ".dll", fakeAssembly(owner, n + ".dll")));
        e.push_back(text("config/" + p.Namespace + "." + n + ".cfg", "[General]\nEnabled = true\n"));
        e.push_back(text("CHANGELOG.md", "## " + p.Version + "\n- Первый выпуск.\n"));
        break;
    case 1:
        e.push_back(text(n + ".dll", fakeAssembly(owner, n + ".dll")));
        break;
    case 2:
        e.push_back(text("BepInEx/", ""));
        e.push_back(text("BepInEx/plugins/", ""));
        e.push_back(text("BepInEx/plugins/" + n + "/" + n + ".dll", fakeAssembly(owner, n + ".dll")));
        e.push_back(text("BepInEx/plugins/" + n + "/assets/" + slugOf(n) + ".bundle", std::string(2048, 'b')));
        break;
    case 3:
        e.push_back(text(n + ".dll", fakeAssembly(owner, n + ".dll")));
        e.push_back(text(n + ".Hooks.mm.dll", fakeAssembly(owner, n + ".Hooks.mm.dll")));
        e.push_back(text(n + ".cfg", "[General]\nEnabled = true\n"));
        break;
    default:
        e.push_back(text("patchers/" + n + ".Patcher.dll", fakeAssembly(owner, n + ".Patcher.dll")));
        e.push_back(text("plugins/" + n + ".dll", fakeAssembly(owner, n + ".dll")));
        break;
    }
    return e;
}

std::vector<ArchiveEntry> loaderEntries(const Package& p, const Json& loader, Dice& dice) {
    const std::string root = loader.at("root").get<std::string>();
    std::vector<ArchiveEntry> e = {text("manifest.json", manifestText(p)), text("README.md", readmeText(p)),
                                   text("icon.png", "\x89PNG demo"), text(root + "/", "")};
    // The proxy is padded with bytes that do not compress, so its download
    // takes long enough for a progress bar to show.
    std::string proxy = "MZ";
    proxy.resize(static_cast<size_t>(loader.at("sizeKb").get<int>()) * 1024);
    // The first two bytes stay "MZ"; each later byte is the low byte of one generator draw.
    for (size_t i = 2; i < proxy.size(); ++i) proxy[i] = static_cast<char>(dice.gen());
    e.push_back({root + "/winhttp.dll", std::move(proxy), true});
    std::string doorstop;
    // Each description line is ended with "\r\n".
    for (const auto& line : loader.at("doorstop")) doorstop += line.get<std::string>() + "\r\n";
    e.push_back(text(root + "/doorstop_config.ini", doorstop));
    e.push_back(text(root + "/changelog.txt", "5.4.2100: demo build\n"));
    e.push_back(text(root + "/BepInEx/", ""));
    e.push_back(text(root + "/BepInEx/core/", ""));
    for (const auto& dll : loader.at("core")) {
        const std::string name = dll.get<std::string>();
        e.push_back(text(root + "/BepInEx/core/" + name, fakeAssembly(fullName(p), name)));
    }
    e.push_back(text(root + "/BepInEx/config/", ""));
    e.push_back(text(root + "/BepInEx/config/BepInEx.cfg", "[Logging.Console]\nEnabled = false\n"));
    return e;
}

// The fields every entry takes from its package.
Mod entryOf(const Package& p, const std::string& name, long long dl, const std::string& rarity) {
    Mod m;
    m.Slug = slugOf(name);
    m.Name = name;
    m.Author = p.Namespace;
    m.Pkg = fullName(p);
    m.Version = p.Version;
    m.Desc = p.Desc;
    m.Lang = "ru";
    m.Dl = dl;
    m.DlText = dlText(dl);
    m.Rarity = rarity;
    m.Updated = p.Updated;
    for (const auto& d : p.Deps) m.Deps.add(d);
    // Every list is written, empty or not, as the service does.
    for (auto* list : {&m.Tags, &m.Deps, &m.Shots}) list->present = true;
    return m;
}

class Builder {
public:
    Builder(const Json& desc, const WorldAddress& address) : desc_(desc), address_(address) {}

    // The order matters. depOf reads versions with map::at, which throws for a package not yet
    // added, so the loader must come before the libraries and the libraries before the games.
    World build() {
        readWords();
        addLoader();
        addLibraries();
        Out games = Out::array();
        // Games take seeds 7, 8, 9 and on in description order, so reordering the games changes
        // their generated mods.
        unsigned seed = 7;
        for (const auto& g : desc_.at("games")) games.push_back(addGame(g, seed++));
        world_.GamesDoc = games.dump();
        Out config;
        config["yandexLink"] = address_.YandexLink;
        world_.ConfigDoc = config.dump();
        return std::move(world_);
    }

private:
    // The page's content policy lets pictures come only from https or data:
    // addresses, and the demo serves plain http; so the catalogue carries
    // each picture itself, and the repository's records point at /art/.
    std::string art(const std::string& key, std::string svg) {
        std::string uri = dataUri(svg);
        world_.Pictures[key] = std::move(svg);
        return uri;
    }

    // "Ns-Lib" at version 1.2.3 gives "Ns-Lib-1.2.3".
    std::string depOf(const std::string& pkg) const { return pkg + "-" + versions_.at(pkg); }

    void readWords() {
        const Json& w = desc_.at("words");
        w.at("adjectives").get_to(words_.adjectives);
        w.at("authors").get_to(words_.authors);
        w.at("tags").get_to(words_.tags);
        w.at("rarities").get_to(words_.rarities);
        w.at("descriptions").get_to(words_.descriptions);
        w.at("addenda").get_to(words_.addenda);
    }

    Package& addPackage(const std::string& pkg, std::string ver, std::string desc, Dice& dice) {
        // The namespace ends at the first dash, so "Ns-My-Mod" gives namespace "Ns" and name
        // "My-Mod".
        const auto dash = pkg.find('-');
        Package p;
        p.Namespace = pkg.substr(0, dash);
        p.Name = pkg.substr(dash + 1);
        p.Version = std::move(ver);
        p.Desc = std::move(desc);
        // Updated is 0 to 399 days back; Created is a further 30 to 329 days back, so a package is
        // always created before its update.
        const int age = dice.below(400);
        p.Updated = dateText(age, dice.below(1440));
        p.Created = dateText(age + 30 + dice.below(300), dice.below(1440));
        versions_[pkg] = p.Version;
        taken_.insert(pkg);
        world_.Packages.push_back(std::move(p));
        // The reference is good only until the next addPackage, since push_back may move the
        // vector's storage; callers finish with it before adding another package.
        return world_.Packages.back();
    }

    void addLoader() {
        const Json& loader = desc_.at("loader");
        // Seed 1 serves the loader, seed 2 the libraries and seeds 7 onward the games, so each
        // stage draws from its own generator.
        Dice dice(1);
        loaderPkg_ = loader.at("pkg").get<std::string>();
        Package& p = addPackage(loaderPkg_, loader.at("version"), loader.at("desc"), dice);
        p.Entries = loaderEntries(p, loader, dice);
        // The fixed count is above any library (at most 3,399,999) and any generated mod (about
        // 5.13 million at most), so the loader heads every sorted list.
        loaderEntry_ = entryOf(p, p.Name, 9'840'000, "legendary");
        loaderEntry_.Lib = true;
        loaderEntry_.Tags.add("Библиотеки");
        loaderEntry_.Icon = art("icon/" + loaderPkg_ + ".svg", iconSvg(210, 4, "BE"));
    }

    // Libraries first, in the description's order, so every library's own
    // dependencies already have their versions.
    void addLibraries() {
        Dice dice(2);
        for (const auto& lib : desc_.at("libraries")) {
            const std::string pkg = lib.at("pkg");
            // A library depends on the loader first, then on the libraries it names, which must
            // appear earlier in the description.
            std::vector<std::string> deps = {depOf(loaderPkg_)};
            for (const auto& d : lib.at("deps")) deps.push_back(depOf(d.get<std::string>()));
            Package& p = addPackage(pkg, version(dice), lib.at("desc"), dice);
            p.Deps = deps;
            p.Entries = modEntries(p, 0);
            Mod m = entryOf(p, p.Name, 400'000 + dice.below(3'000'000), "common");
            m.Lib = true;
            m.Tags.add("Библиотеки");
            m.Icon = art("icon/" + pkg + ".svg", iconSvg(dice.below(360), dice.below(6), initials(p.Name)));
            // Each game that lists the library gets its own copy of the entry; addGame adds these
            // to that game's mods.
            for (const auto& g : lib.at("games")) libsOf_[g.get<std::string>()].push_back(m);
        }
    }

    Out addGame(const Json& g, unsigned seed) {
        const std::string id = g.at("id");
        const std::string name = g.at("name");
        const int hue = g.at("hue");
        const bool supported = g.at("supported");
        List<Mod> mods;
        mods.present = true;
        // An unsupported game still gets a present, empty list, so its mods document is written;
        // its "mods" count comes from the description instead.
        if (supported) {
            for (auto& m : makeMods(g, hue, seed)) mods.add(std::move(m));
            mods.push_back(loaderEntry_);
            for (const auto& lib : libsOf_[id]) mods.push_back(lib);
            // Among equal download counts, stable_sort keeps generated mods first, then the
            // loader, then the libraries.
            std::stable_sort(mods.begin(), mods.end(), [](const Mod& a, const Mod& b) { return a.Dl > b.Dl; });
        }
        world_.ModsDocs[id] = encodeJson(mods);

        Out o;
        o["id"] = id;
        o["name"] = name;
        o["ru"] = g.at("ru");
        o["cover"] = art("cover/" + id + ".svg", coverSvg(hue, name));
        // noHero gives an empty string; the seed times 131 varies the hero picture from game to
        // game.
        o["hero"] = g.value("noHero", false) ? std::string() : art("hero/" + id + ".svg", heroSvg(hue, static_cast<int>(seed) * 131));
        o["blurb"] = g.at("blurb");
        // The count includes the loader and the libraries: 20 generated mods plus the loader and 2
        // libraries gives 23.
        o["mods"] = supported ? static_cast<long long>(mods.size()) : g.at("mods").get<long long>();
        o["steamId"] = g.at("steamId");
        o["steamFolder"] = g.at("steamFolder");
        o["exe"] = g.at("exe");
        o["loader"] = supported ? "BepInEx" : "";
        o["supported"] = supported;
        o["installRules"] = supported ? Out(desc_.at("installRules")) : Out::array();
        Out loaders = Out::array();
        if (supported) loaders.push_back(Out{{"id", loaderPkg_}, {"root", desc_.at("loader").at("root")}});
        o["modloaders"] = loaders;
        return o;
    }

    std::vector<Mod> makeMods(const Json& g, int hue, unsigned seed) {
        Dice dice(seed * 7919);
        const auto nouns = g.at("nouns").get<std::vector<std::string>>();
        const int count = g.at("mods");
        const std::vector<Mod>& libs = libsOf_[g.at("id").get<std::string>()];
        std::vector<Mod> mods;
        std::set<std::string> names;
        // The word lists bound how many distinct names exist; stop trying long before looping forever.
        for (int attempt = 0; static_cast<int>(mods.size()) < count && attempt < 100 * count; ++attempt) {
            const std::string display = dice.of(words_.adjectives) + " " + dice.of(nouns);
            const std::string author = dice.of(words_.authors);
            const std::string pkg = author + "-" + withoutSpaces(display);
            // A display name appears once per game, and a package name once in the whole world,
            // because taken_ spans every game.
            if (names.contains(display) || taken_.contains(pkg)) continue;
            names.insert(display);
            const int i = static_cast<int>(mods.size());

            std::vector<std::string> deps = {depOf(loaderPkg_)};
            // About half the mods also depend on one of this game's libraries.
            if (!libs.empty() && dice.chance(50)) deps.push_back(depOf(libs[static_cast<size_t>(dice.below(static_cast<int>(libs.size())))].Pkg));
            // Some mods build on an earlier mod of the same game: chains several packages deep.
            if (i > 0 && dice.chance(15)) deps.push_back(depOf(mods[static_cast<size_t>(dice.below(i))].Pkg));

            std::string desc = dice.of(words_.descriptions);
            if (dice.chance(60)) desc += " " + dice.of(words_.addenda);
            Package& p = addPackage(pkg, version(dice), desc, dice);
            p.Deps = deps;
            p.Entries = modEntries(p, i);

            // Earlier mods get larger counts. For i = 0 and a draw of 50, 4,800,000 / 1.3 × 0.9 ≈
            // 3,323,076, plus 0 to 899, so counts rarely tie.
            const long long dl = static_cast<long long>(4'800'000.0 / (i + 1.3) * (0.4 + dice.below(100) / 100.0)) + dice.below(900);
            Mod m = entryOf(p, display, dl, dice.of(words_.rarities));
            const int tagCount = 1 + dice.below(3);
            for (int t = 0; t < tagCount; ++t) {
                const std::string& tag = dice.of(words_.tags);
                // A repeated tag draw is skipped, so a mod ends up with one to three distinct
                // tags.
                if (std::ranges::find(m.Tags, tag) == m.Tags.end()) m.Tags.add(tag);
            }
            const int modHue = hue + i * 23;
            // Every eleventh mod (i = 10, 21, 32 and so on) gets no icon.
            if (i % 11 != 10) m.Icon = art("icon/" + pkg + ".svg", iconSvg(modHue, i, initials(display)));
            const int shots = dice.below(4);
            // Zero to three screenshots, named shot/<package>-1.svg onward.
            for (int s = 0; s < shots; ++s)
                m.Shots.add(art(fill("shot/{}-{}.svg", pkg, s + 1), shotSvg(modHue, s + 1, display)));
            mods.push_back(std::move(m));
        }
        return mods;
    }

    const Json& desc_;
    const WorldAddress& address_;
    World world_;
    Words words_;
    std::string loaderPkg_;
    Mod loaderEntry_;
    std::map<std::string, std::string> versions_;
    std::set<std::string> taken_;
    std::map<std::string, std::vector<Mod>> libsOf_;
};

}  // namespace

std::string fullName(const Package& p) { return p.Namespace + "-" + p.Name; }

std::string manifestText(const Package& p) {
    Out m;
    m["name"] = p.Name;
    m["version_number"] = p.Version;
    m["website_url"] = "";
    m["description"] = p.Desc;
    m["dependencies"] = p.Deps;
    // Indented by two spaces; the dependencies become a JSON array of strings.
    return m.dump(2);
}

Result<Json> loadDescription(const std::string& path) {
    auto textOr = readFile(path);
    if (!textOr) return fail(std::move(textOr).error());
    // With exceptions off, bad JSON yields a discarded value instead of a throw.
    Json desc = Json::parse(*textOr, nullptr, false);
    if (desc.is_discarded()) return fail("описание мира " + path + " — не JSON");
    return desc;
}

Result<World> makeWorld(const Json& desc, const WorldAddress& address) {
    try {
        // at() on a missing key and get() on a wrong type throw nlohmann exceptions, which are
        // turned into one error here.
        return Builder(desc, address).build();
    } catch (const Json::exception& e) {
        return fail(std::string("описание мира неполно: ") + e.what());
    }
}

}  // namespace dravna::demo
