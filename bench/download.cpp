// Download benchmark: `bench-download <url> <temp folder>` fetches the URL
// with the package client into a temporary archive, prints the seconds it
// took, the bytes received and the bytes written to disk over all attempts
// (the process's own write count), and deletes the archive.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "install/download.h"

namespace {

// Bytes this process has handed to write() so far.
long long bytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench-download <url> <temp folder>\n");
        return 2;
    }
    int64_t bytes = 0;
    const long long writtenBefore = bytesWritten();
    const auto start = std::chrono::steady_clock::now();
    auto path = dravna::download(dravna::packageClient(), argv[2], argv[1],
                                 [&](int64_t received, int64_t) { bytes = received; });
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const long long written = bytesWritten() - writtenBefore;
    if (!path) {
        std::fprintf(stderr, "%s\n", path.error().message().c_str());
        return 1;
    }
    std::filesystem::remove(*path);
    std::printf("%.4f %lld %lld\n", took.count(), static_cast<long long>(bytes), written);
    return 0;
}
