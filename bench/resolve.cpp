// Resolution benchmark: `bench-resolve --generate <folder>` writes the
// records of a 60-package tree (Bench-P0 at the top, each package needing
// two below it and all of them the shared Bench-P59); `bench-resolve
// <origin>` resolves Bench-P0 and prints the seconds, the packages listed and
// the records asked for.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "install/repository.h"

namespace {

constexpr int kPackages = 60;

int generate(const std::string& folder) {
    for (int i = 0; i < kPackages; ++i) {
        std::string deps;
        for (int d : {2 * i + 1, 2 * i + 2, kPackages - 1}) {
            if (d >= kPackages || d == i) continue;
            deps += (deps.empty() ? "\"" : ",\"") + std::string("Bench-P") + std::to_string(d) + "-1.0.0\"";
        }
        std::ofstream(folder + "/Bench-P" + std::to_string(i) + ".json")
            << R"({"namespace":"Bench","name":"P)" << i
            << R"(","latest":{"version_number":"1.0.0","download_url":"http://127.0.0.1/x.zip","dependencies":[)"
            << deps << "]}}";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--generate") return generate(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench-resolve --generate <folder> | <origin>\n");
        return 2;
    }
    int checks = 0;
    const auto start = std::chrono::steady_clock::now();
    auto list = dravna::resolve(dravna::packageClient(), argv[1], "Bench-P0", [&](const std::string&) { ++checks; });
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!list) {
        std::fprintf(stderr, "%s\n", list.error().message().c_str());
        return 1;
    }
    std::printf("%.4f %zu %d\n", took.count(), list->size(), checks);
    return 0;
}
