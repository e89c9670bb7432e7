#pragma once

// Builds real zip archives with libzip for the extraction tests.

#include <string>
#include <vector>

namespace dravna::test {

struct ZipEntry {
    std::string name;
    std::string data;
    bool stored = false;     // deflated otherwise
    bool directory = false;  // a folder entry; data is ignored
};

void writeZip(const std::string& path, const std::vector<ZipEntry>& entries);
// The archive's bytes, for a server to hand out.
std::string zipBytes(const std::vector<ZipEntry>& entries);

}  // namespace dravna::test
