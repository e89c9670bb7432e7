/*
 * Streams an HTTP download into a caller-made file. onStart makes a fresh file and resets the
 * count for each answer that begins the body, and onChunk writes each piece and reports progress,
 * paced by spacing.
 */
#include "base/file_download.h"

namespace dravna {

BodyDownload downloadToFile(const HttpClient& client, const DownloadSources& sources, const BodyFile& file,
                            const BodyProgress& progress, std::chrono::milliseconds spacing) {
    using Clock = std::chrono::steady_clock;
    BodyDownload out;
    bool started = false;
    int64_t shown = 0;  // a body that starts again is not told until it passes this
    Clock::time_point told;
    auto onStart = [&](const HttpAnswer& answer) -> Result<void> {
        DRAVNA_TRY(file.start(answer));
        out.written = 0;
        out.declared = answer.declaredLength;
        // Only the first answer sets the pacing clock.
        if (!started) told = Clock::now();
        started = true;
        return {};
    };
    auto onChunk = [&](std::string_view piece) -> Result<void> {
        if (auto written = file.write(piece); !written) {
            // Marks a local write fault apart from a network failure.
            out.writeFailed = true;
            return written;
        }
        out.written += static_cast<int64_t>(piece.size());
        if (Clock::now() - told > spacing && out.written >= shown) {
            if (progress) progress(out.written, out.declared);
            shown = out.written;
            told = Clock::now();
        }
        return {};
    };
    out.done = httpDownloadFrom(client, sources, onChunk, onStart);
    return out;
}

}  // namespace dravna
