/*
 * Finds the data folder and reads and writes the application state as state.json in it, holding
 * stateMu while the state is decoded or encoded.
 */
#include "base/files.h"
#include "application/app.h"
#include "application/stale_downloads.h"
#include "platform/environment.h"
#include "platform/paths.h"

namespace dravna {

std::string App::dataDir() {
    std::string base = platform.environment->dataBase();
    // An empty data base falls back to the temporary folder.
    if (base.empty()) base = platform.environment->tempDir();
    const std::string dir = nativeJoin({base, "Dravna"});
    ignoreFailure(makeDirs(nativeJoin({dir, "cache"})), "failures are retried by the next use");
    return dir;
}

void App::startup(Shell* shell) {
    ctx = shell;
    // Cleanup runs on every startup, before the state is loaded.
    removeStaleDownloads(platform.environment->tempDir());
    const std::string file = nativeJoin({dataDir(), "state.json"});
    {
        std::lock_guard lock(stateMu);
        removeTemporarySiblings(file);  // a save cut off by a kill
        if (auto text = readFile(file)) {
            ignoreFailure(decodeJson(*text, state),
                          "a broken file keeps whatever decoded before the fault; the next save rewrites it whole");
        }
    }
    // Prefetching starts only after the state has loaded and the lock is released.
    if (options.prefetch) firstCalls.start(*this);
}

void App::saveState() {
    std::lock_guard lock(stateMu);
    // The state is encoded under the lock, so the saved text reflects one consistent state.
    const std::string text = encodeJsonIndented(state);
    ignoreFailure(writeFileAtomic(nativeJoin({dataDir(), "state.json"}), text), "the next change saves again");
}

}  // namespace dravna
