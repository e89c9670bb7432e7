// The App operations of profiles: import a profile code or .r2z (writing
// nothing), apply its configs on the player's yes, export ours.

#include <filesystem>
#include <system_error>

#include "application/app.h"
#include "base/files.h"
#include "base/text.h"
#include "base/manifest.h"
#include "install/repository.h"
#include "profiles/profile_code.h"
#include "profiles/profile_configs.h"
#include "profiles/r2z.h"

namespace dravna {

namespace {

// A .r2z file larger than any profile the repository would keep, with room.
constexpr size_t kMaxProfileFile = size_t(64) << 20;

Result<std::string> readProfileFile(const std::string& path) {
    // The lowered copy makes ".R2Z" pass as well.
    if (!lowerAscii(path).ends_with(".r2z")) return fail("Это не код профиля и не файл .r2z.");
    std::error_code ec;
    // The size is checked before reading, so an oversized file is never loaded into memory.
    const auto size = std::filesystem::file_size(fsPath(path), ec);
    if (ec) return std::unexpected(fsError(ec, path));
    // The limit is 64 << 20, which is 67108864 bytes.
    if (size > kMaxProfileFile) return fail("файл профиля слишком большой");
    return readFile(path);
}

Result<std::string> profileBytes(const HttpClient& client, const std::string& origin, const std::string& codeOrPath) {
    // Whatever profileKey recognises is fetched as a code, and anything else is treated as a file
    // path.
    if (auto key = profileKey(codeOrPath)) return fetchProfile(client, origin, *key);
    return readProfileFile(codeOrPath);
}

// Our explicit packages with their versions and switches, for the export.
ProfileManifest ourProfile(const Game& g, const std::string& folder) {
    // Only explicit packages go in, so dependencies are left for the importer's resolver to bring.
    ProfileManifest out{.name = "Дравна — " + g.Name, .community = g.ID, .mods = {}};
    for (const auto& [name, pkg] : loadManifest(folder).Packages)
        if (pkg.Explicit) out.mods.push_back(ProfileMod{.Name = name, .Version = pkg.Version, .Enabled = pkg.Enabled});
    return out;
}

}  // namespace

Result<R2z> App::loadProfile(const Game& g, const std::string& codeOrPath) {
    auto bytes = profileBytes(options.packages, repoOrigin(), codeOrPath);
    if (!bytes) return std::unexpected(std::move(bytes).error());
    auto profile = readR2z(std::move(*bytes));
    if (!profile) return std::unexpected(std::move(profile).error());
    const std::string& community = profile->manifest.community;
    // A profile with no community is accepted for any game. One for another game is refused, named
    // by that game's name when known or else by the raw id.
    if (!community.empty() && community != g.ID) {
        auto other = game(community);
        return fail("Это профиль для другой игры (" + (other ? other->Name : community) + ").");
    }
    return profile;
}

Result<ProfileView> App::ImportProfile(const std::string& gameId, const std::string& codeOrPath) {
    auto g = game(gameId);
    if (!g) return std::unexpected(std::move(g).error());
    auto profile = loadProfile(*g, codeOrPath);
    if (!profile) return std::unexpected(std::move(profile).error());
    ProfileView view{.Name = profile->manifest.name, .Mods = {}, .Configs = {}, .Refused = {}};
    std::vector<std::string> names;
    for (const auto& m : profile->manifest.mods) names.push_back(m.Name);
    // The loop below pairs records with names by index, so it needs fetchPackages to answer in the
    // order of the names.
    auto records = fetchPackages(options.records, repoOrigin(), names);
    if (!records) return std::unexpected(Error::wrap("репозиторий модов недоступен: ", std::move(records).error()));
    for (size_t i = 0; i < names.size(); ++i) {
        ProfileMod m = profile->manifest.mods[i];
        // A mod with no record is still listed, marked Missing.
        m.Missing = !(*records)[i].has_value();
        view.Mods.push_back(std::move(m));
    }
    const ProfileConfigs configs = profileConfigs(*profile);
    // Only the target paths are shown, and the index half of each entry is not used here.
    for (const auto& [target, index] : configs.targets) view.Configs.push_back(target);
    for (const auto& name : configs.refused) view.Refused.push_back(name);
    // Marked present so empty lists are still sent as lists.
    view.Mods.present = view.Configs.present = view.Refused.present = true;
    return view;
}

Result<ConfigsApplied> App::ApplyProfileConfigs(const std::string& gameId, const std::string& codeOrPath,
                                                const std::vector<std::string>& paths) {
    auto g = game(gameId);
    if (!g) return std::unexpected(std::move(g).error());
    // The folder is checked before the profile is fetched, so a missing game costs no download.
    const std::string folder = gameDir(*g).first;
    if (folder.empty()) return fail("папка игры не найдена");
    auto profile = loadProfile(*g, codeOrPath);
    if (!profile) return std::unexpected(std::move(profile).error());
    // Only the config paths the player chose are written, stamped with the local time.
    return applyConfigs(*profile, folder, paths, nowLocal());
}

Result<std::string> App::profileArchive(const std::string& gameId) {
    auto g = game(gameId);
    if (!g) return std::unexpected(std::move(g).error());
    const std::string folder = gameDir(*g).first;
    if (folder.empty()) return fail("папка игры не найдена");
    const ProfileManifest manifest = ourProfile(*g, folder);
    // An export with no explicit mods is refused before any configs are read.
    if (manifest.mods.empty()) return fail("В игре нет модов, установленных через Дравну: делиться пока нечем.");
    auto configs = gameConfigs(folder);
    if (!configs) return std::unexpected(std::move(configs).error());
    return writeR2z(manifest, *configs);
}

Result<std::string> App::ExportProfile(const std::string& gameId) {
    auto archive = profileArchive(gameId);
    if (!archive) return std::unexpected(std::move(archive).error());
    return uploadProfile(options.packages, repoOrigin(), *archive);
}

Result<void> App::SaveProfile(const std::string& gameId, const std::string& path) {
    // The name is checked before the archive is built, so a wrong name costs no work.
    if (!lowerAscii(path).ends_with(".r2z")) return fail("Файл профиля должен называться *.r2z.");
    auto archive = profileArchive(gameId);
    if (!archive) return std::unexpected(std::move(archive).error());
    // The file is written atomically, so a failed save does not leave a partial profile at the
    // path.
    return writeFileAtomic(path, *archive);
}

Result<std::string> App::ChooseProfileFile(bool save) {
    // Without a window context the answer is an empty path, as ChooseFolder does.
    if (!ctx) return std::string();
    return ctx->chooseFile(FileChoice{.title = save ? "Сохранить профиль" : "Открыть профиль",
                                      .save = save,
                                      .kindName = "Профиль мод-менеджера (*.r2z)",
                                      .extension = "r2z",
                                      .suggested = "profile.r2z"});
}

}  // namespace dravna
