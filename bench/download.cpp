// Download benchmark: `bench-download <url> <temp folder>` fetches the URL
// with the package client into a temporary archive, prints the seconds it
// took and the bytes received, and deletes the archive.

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "install/download.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench-download <url> <temp folder>\n");
        return 2;
    }
    int64_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    auto path = dravna::download(dravna::packageClient(), argv[2], argv[1],
                                 [&](int64_t received, int64_t) { bytes = received; });
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!path) {
        std::fprintf(stderr, "%s\n", path.error().message().c_str());
        return 1;
    }
    std::filesystem::remove(*path);
    std::printf("%.4f %lld\n", took.count(), static_cast<long long>(bytes));
    return 0;
}
