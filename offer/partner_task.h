#pragma once

// The background task of an accepted offer: download, check, start, and the
// link in the user's browser when any of that fails.

#include <functional>
#include <string>

#include "base/http.h"
#include "base/records.h"

namespace dravna {

class Processes;

struct PartnerTask {
    HttpClient client;
    std::string tempDir;
    Processes* processes = nullptr;
    std::function<void(const YandexEvent&)> emit;
    std::function<void(const std::string&)> openLink;
};

// Sends "load" -1, then "load" shares while a size is announced, then "run" 1
// or, after removing any downloaded file and opening the link, "fail" 0.
void runPartnerTask(const PartnerTask& task, const std::string& link);

}  // namespace dravna
