// Extraction benchmark: `bench-extract --generate <archive>` writes a 60 MB
// archive of 2,000 entries (half stored, half deflated); `bench-extract
// <archive> <folder>` unpacks it into a game folder by the fallback rule and
// prints the seconds it took.

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <zip.h>

#include "install/extract.h"

namespace {

int generate(const char* path) {
    int code = 0;
    zip_t* z = zip_open(path, ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) return 1;
    std::mt19937_64 rng(42);
    const std::vector<std::string> words = {"Plugin", "void", "return", "BepInEx", "Harmony", "patch", "config"};
    std::vector<std::string> bodies;
    bodies.reserve(2000);
    for (int i = 0; i < 2000; ++i) {
        std::string body;
        const bool stored = i % 2 == 0;
        if (stored) {
            // Random bytes do not compress: stored as they are, 49 KB each.
            body.resize(49000);
            for (auto& c : body) c = static_cast<char>(rng());
        } else {
            // Text-like bytes, 48 KB each, deflated to about a third.
            while (body.size() < 48000) {
                body += words[rng() % words.size()];
                body += static_cast<char>('a' + rng() % 26);
                body += rng() % 8 ? ' ' : '\n';
            }
        }
        bodies.push_back(std::move(body));
        const std::string name = "mod" + std::to_string(i % 40) + "/sub" + std::to_string(i % 7) + "/file" +
                                 std::to_string(i) + (stored ? ".bin" : ".txt");
        zip_source_t* src = zip_source_buffer(z, bodies.back().data(), bodies.back().size(), 0);
        const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) return 1;
        zip_set_file_compression(z, index, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 6);
    }
    return zip_close(z) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--generate") return generate(argv[2]);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench-extract --generate <archive> | <archive> <folder>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    auto pkg = dravna::extractPackage(dravna::Game{}, argv[2], "Bench-Package", argv[1], argv[2]);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!pkg) {
        std::fprintf(stderr, "%s\n", pkg.error().message().c_str());
        return 1;
    }
    std::printf("%.4f %zu\n", took.count(), pkg->Files.size());
    return 0;
}
