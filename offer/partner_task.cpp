/*
 * Runs an accepted offer from start to end. It downloads the installer with progress events,
 * checks its signature and starts it. If any step fails, it opens the link in the user's browser
 * instead.
 */
#include "offer/partner_task.h"

#include "offer/download.h"
#include "offer/signature.h"
#include "platform/processes.h"

namespace dravna {

namespace {

// An installer is started only after its signature named the vendor.
Result<void> checkAndStart(Processes& processes, const std::string& file) {
    DRAVNA_TRY_ASSIGN(auto output, runSignatureCheck(processes, file));
    DRAVNA_TRY(judgeSignature(output));
    return processes.startInstaller(file);
}

}  // namespace

void runPartnerTask(const PartnerTask& task, const std::string& link) {
    task.emit(YandexEvent{.State = "load", .Share = -1});
    auto installer = downloadInstaller(task.client, link, task.tempDir, [&](int64_t written, int64_t announced) {
        // Without an announced size no share can be computed. For example, 300 of 1200 bytes sends
        // 0.25.
        if (announced < 1) return;
        task.emit(YandexEvent{.State = "load", .Share = static_cast<double>(written) / static_cast<double>(announced)});
    });
    if (!installer || !checkAndStart(*task.processes, *installer)) {
        // Only a download that succeeded left a file to remove.
        if (installer) removeInstaller(*installer);
        task.openLink(link);
        task.emit(YandexEvent{.State = "fail", .Share = 0});
        return;
    }
    task.emit(YandexEvent{.State = "run", .Share = 1});
}

}  // namespace dravna
