// GameReport: what BepInEx's log says about the game's last run. The log is
// only read; nothing leaves the machine.

#include <chrono>
#include <filesystem>

#include "application/app.h"
#include "base/files.h"
#include "base/manifest.h"
#include "base/timestamp.h"
#include "bepinex/log_report.h"
#include "bepinex/privacy.h"
#include "discovery/running.h"
#include "platform/paths.h"

namespace dravna {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kSystem = "Windows";
#else
constexpr const char* kSystem = "Linux";
#endif

// The file's last write in whole seconds; nothing when it cannot be told.
std::optional<int64_t> writtenAt(const std::string& path) {
    // The error_code overload reports a missing or unreadable log through ec instead of throwing.
    std::error_code ec;
    const auto t = fs::last_write_time(fsPath(path), ec);
    if (ec) return std::nullopt;
    const auto sys = std::chrono::file_clock::to_sys(t);
    // Flooring to seconds matches the Timestamp granularity: a write 1.9 s past a second counts as
    // that second.
    return std::chrono::floor<std::chrono::seconds>(sys).time_since_epoch().count();
}

int64_t lastInstall(const Manifest& manifest) {
    // With no packages in the manifest, the answer is the default Timestamp's value.
    int64_t last = Timestamp{}.unixSeconds;
    for (const auto& [name, pkg] : manifest.Packages) last = std::max(last, pkg.Installed.unixSeconds);
    return last;
}

// Every text field of every problem and every tail line goes through withoutPrivate, so names in
// the log are hidden wherever the parser put them.
void hidePrivate(GameReport& report, const PrivateNames& names) {
    const auto clean = [&](std::string& s) { s = withoutPrivate(s, names); };
    for (auto& p : report.Problems) {
        for (auto* field : {&p.Plugin, &p.Version, &p.Guid, &p.Need, &p.NeedVersion, &p.Found, &p.Detail}) clean(*field);
        for (auto& line : p.Lines) clean(line);
    }
    for (auto& line : report.Tail) clean(line);
}

}  // namespace

Result<struct GameReport> App::GameReport(const std::string& gameId) {
    auto g = game(gameId);
    if (!g) return std::unexpected(std::move(g).error());
    const std::string folder = gameDir(*g).first;
    if (folder.empty()) return fail("папка игры не найдена");

    struct GameReport report;
    const std::string path = nativeJoin({folder, "BepInEx", "LogOutput.log"});
    const auto written = writtenAt(path);
    // When the write time is unknown the log is not read, and the report keeps its defaults with
    // Log false.
    if (const auto window = written ? readLogWindow(path) : std::nullopt) {
        const Manifest manifest = loadManifest(folder);
        ParsedLog parsed = parseLog(*window);
        attachPackages(parsed, PackageHints{manifest, pluginGuids(folder)});
        report = std::move(parsed.report);
        report.Log = true;
        report.LogTime = formatRfc3339(Timestamp{.unixSeconds = *written});
        // Stale marks a log older than the newest package install: a log written at 1000 with a
        // package installed at 1200 describes a run before that install.
        report.Stale = *written < lastInstall(manifest);
        if (platform.environment) hidePrivate(report, privateNames(*platform.environment));
    }
    report.System = kSystem;
    report.Running = running(platform, g->Exe);
    report.UnityLog = writesUnityLog(folder);
    // Both lists are marked present even when no log was read, so the page gets empty lists.
    report.Problems.present = report.Tail.present = true;

    // A run counts as seen once the game has ended: until then its log grows.
    const bool changed = withState([&](State& s) {
        // Checking contains first avoids inserting an empty entry into ReportsSeen.
        const std::string seen = s.ReportsSeen.contains(gameId) ? s.ReportsSeen[gameId] : std::string();
        report.Unseen = report.Log && report.LogTime != seen;
        // While the game runs the time is not recorded, so the same log still counts as unseen on
        // later calls.
        if (!report.Unseen || report.Running) return false;
        s.ReportsSeen[gameId] = report.LogTime;
        return true;
    });
    // State is written only when the seen time actually changed.
    if (changed) saveState();
    return report;
}

}  // namespace dravna
