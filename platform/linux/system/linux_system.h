/*
 * Declares the Linux forms of the platform interfaces: the environment, a registry that holds
 * nothing, and processes started through POSIX spawning.
 */
#pragma once

// The Linux facilities behind platform/*.h (the window shell is separate).

#include "platform/environment.h"
#include "platform/processes.h"
#include "platform/registry.h"

namespace dravna {

class LinuxEnvironment : public Environment {
public:
    std::string get(std::string_view name) const override;
    std::string dataBase() const override;
    std::string tempDir() const override;
    std::string homeDir() const override;
};

// Linux has no registry: every value is missing.
class LinuxRegistry : public Registry {
public:
    std::vector<std::string> readStrings(RegistryRoot, const std::string&, const std::vector<std::string>& names) override {
        // One empty string per requested name, so a caller that reads the results by the names'
        // positions still gets one value for each.
        return std::vector<std::string>(names.size());
    }
};

class LinuxProcesses : public Processes {
public:
    Result<std::string> runOutput(const std::string& program, const std::vector<std::string>& args,
                                  const RunOptions& options) override;
    Result<void> start(const std::string& program, const std::string& arg) override;
    Result<std::string> processList() override;
    Result<void> openFolder(const std::string& folder) override;
    // Always fails on Linux.
    Result<void> startInstaller(const std::string& file) override;
};

}  // namespace dravna
