#pragma once

// Temporary downloads that a killed process left in the system's temporary
// folder: package archives and partner installer folders.

#include <chrono>
#include <string>
#include <string_view>

namespace dravna {

// Older than this, a download belongs to no running process any more (another
// instance may be downloading into the same folder right now).
inline constexpr auto kStaleAfter = std::chrono::hours(24);

// Removes our archives and installer folders older than kStaleAfter from
// tempDir. Only names we make are touched, and an installer folder only when
// nothing but the installer is in it; failures are ignored.
void removeStaleDownloads(const std::string& tempDir);

}  // namespace dravna
