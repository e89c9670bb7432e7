#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/error.h"

namespace dravna {

struct RunOptions {
    bool hidden = false;  // no console window, hidden (PowerShell on Windows)
    std::vector<std::pair<std::string, std::string>> extraEnv;  // added to the inherited environment
};

class Processes {
public:
    virtual ~Processes() = default;
    // Runs a program from the search path, waits, answers its standard output;
    // a failure to start or a non-zero exit status is an error.
    virtual Result<std::string> runOutput(const std::string& program, const std::vector<std::string>& args,
                                          const RunOptions& options) = 0;
    // Starts a program from the search path with one argument, without waiting.
    virtual Result<void> start(const std::string& program, const std::string& arg) = 0;
    // The running processes in the quoted CSV form of "tasklist /FO CSV /NH":
    // one line per process, the image name as the first quoted field.
    virtual Result<std::string> processList() = 0;
    // Shows a folder in the file manager.
    virtual Result<void> openFolder(const std::string& folder) = 0;
    // Starts a downloaded installer with its own folder as working folder.
    virtual Result<void> startInstaller(const std::string& file) = 0;
};

}  // namespace dravna
