/*
 * Reads a profile's YAML manifest into a ProfileManifest and writes one back. read checks the
 * shape from the root down and rejects the whole file at the first bad mod entry. readProfileYaml
 * turns any yaml-cpp exception into the same kind of error. A version that does not read is kept
 * as "" rather than refusing the mod, and writeProfileYaml writes every version as a
 * major/minor/patch map.
 */
#include "profiles/profile_yaml.h"

#include <charconv>
#include <optional>

#include <yaml-cpp/yaml.h>

namespace dravna {

namespace {

constexpr size_t kMaxMods = 2000;

std::unexpected<Error> notProfile(const std::string& why) { return fail("это не профиль мод-менеджера: " + why); }

// Owner-Name of the repository's characters: anything else never reaches Install.
bool isPackageName(std::string_view s) {
    const auto dash = s.find('-');
    // The first dash splits owner from name; it may not open or close the text, and the text may
    // be at most 200 characters long.
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == s.size() || s.size() > 200) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        // Only the first dash is allowed, so "A-B-C" is refused while "Owner-Mod_1" passes.
        if (!word && i != dash) return false;
    }
    return true;
}

std::optional<uint64_t> number(const YAML::Node& n) {
    if (!n || !n.IsScalar()) return std::nullopt;
    const std::string& s = n.Scalar();
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Only plain decimal digits count: a sign, a space or a trailing letter sets ec or leaves end
    // short, so "12a" gives nothing while "007" gives 7.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// {major, minor, patch} as numbers or digit texts, or a "1.2.3" text; "" otherwise.
std::string versionOf(const YAML::Node& v) {
    if (v && v.IsScalar()) {
        const std::string& s = v.Scalar();
        int dots = 0;
        for (char c : s) {
            if (c == '.') ++dots;
            else if (c < '0' || c > '9') return "";
        }
        // Exactly two dots, none at either end and none doubled: "1.2.3" passes, while "1.2" and
        // "1..3" give "".
        return dots == 2 && s.front() != '.' && s.back() != '.' && s.find("..") == std::string::npos ? s : "";
    }
    if (!v || !v.IsMap()) return "";
    const auto major = number(v["major"]), minor = number(v["minor"]), patch = number(v["patch"]);
    if (!major || !minor || !patch) return "";
    return std::to_string(*major) + "." + std::to_string(*minor) + "." + std::to_string(*patch);
}

bool enabledOf(const YAML::Node& n) {
    bool on = true;
    // An enabled value that is missing or is no boolean counts as on.
    if (n && n.IsScalar() && YAML::convert<bool>::decode(n, on)) return on;
    return true;
}

Result<ProfileManifest> read(std::string_view text) {
    const YAML::Node root = YAML::Load(std::string(text));
    if (!root.IsMap()) return notProfile("нет списка модов");
    ProfileManifest out;
    if (const YAML::Node name = root["profileName"]; name && name.IsScalar()) out.name = name.Scalar();
    if (const YAML::Node c = root["community"]; c && c.IsScalar()) out.community = c.Scalar();
    const YAML::Node mods = root["mods"];
    if (!mods || !mods.IsSequence()) return notProfile("нет списка модов");
    if (mods.size() > kMaxMods) return notProfile("слишком много модов");
    for (const YAML::Node& m : mods) {
        if (!m.IsMap() || !m["name"] || !m["name"].IsScalar() || !isPackageName(m["name"].Scalar()))
            return notProfile("неверная запись мода");
        // versionNumber is read only when version is absent.
        const YAML::Node version = m["version"] ? m["version"] : m["versionNumber"];
        out.mods.push_back(ProfileMod{.Name = m["name"].Scalar(), .Version = versionOf(version),
                                      .Enabled = enabledOf(m["enabled"])});
    }
    return out;
}

}  // namespace

Result<ProfileManifest> readProfileYaml(std::string_view text) {
    // yaml-cpp reports by exception; none leaves this function.
    try {
        return read(text);
    } catch (const YAML::Exception& e) {
        // mark.line counts from zero, hence the +1.
        return notProfile("ошибка YAML в строке " + std::to_string(e.mark.line + 1));
    } catch (const std::exception&) {
        return notProfile("файл не читается");
    }
}

std::string writeProfileYaml(const ProfileManifest& profile) {
    YAML::Emitter out;
    out << YAML::BeginMap << YAML::Key << "profileName" << YAML::Value << profile.name;
    out << YAML::Key << "mods" << YAML::Value << YAML::BeginSeq;
    for (const auto& m : profile.mods) {
        out << YAML::BeginMap << YAML::Key << "name" << YAML::Value << m.Name;
        uint64_t parts[3] = {0, 0, 0};
        std::string_view rest = m.Version;
        // Reads up to three numbers separated by dots, and a part that does not read stays 0; e.g.
        // "1.2" gives 1.2.0 and "" gives 0.0.0.
        for (auto& p : parts) {
            const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), p);
            rest = rest.substr(static_cast<size_t>(end - rest.data()));
            if (rest.starts_with('.')) rest.remove_prefix(1);
            if (ec != std::errc()) break;
        }
        out << YAML::Key << "version" << YAML::Value << YAML::BeginMap;
        out << YAML::Key << "major" << YAML::Value << parts[0] << YAML::Key << "minor" << YAML::Value << parts[1];
        out << YAML::Key << "patch" << YAML::Value << parts[2] << YAML::EndMap;
        out << YAML::Key << "enabled" << YAML::Value << m.Enabled << YAML::EndMap;
    }
    out << YAML::EndSeq;
    // The community key comes after the mods, and only when it is set.
    if (!profile.community.empty()) out << YAML::Key << "community" << YAML::Value << profile.community;
    out << YAML::EndMap;
    return std::string(out.c_str()) + "\n";
}

}  // namespace dravna
