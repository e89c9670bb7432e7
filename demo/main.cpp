// dravna-demo: the offline demo world.
//
//   dravna-demo [--port N] [--world FILE] [--throttle-ms N] [--offer] [--log] [--hang-main-cdn]
//       serves the catalogue under /api/client and the package repository on
//       127.0.0.1 and prints its base address (http://127.0.0.1:PORT) on the
//       first line of standard output; stops on SIGINT or SIGTERM.
//       The archives come from two CDNs on ports of their own, named in
//       config.json's "cdns": cdn.localhost (the main one) and
//       mirror.localhost (behind "?cdn="). --hang-main-cdn makes the main one
//       accept connections and never answer, to watch the failover.
//       While it runs, a newer release of any package can be published, as
//       its author would, to try the program's updates:
//           curl -X POST http://127.0.0.1:PORT/demo/publish/<Namespace>/<Name>/
//       raises the version's last number and answers the new record.
//   dravna-demo --sandbox HOME [--world FILE]
//       makes a sandbox home with a Linux Steam root and game folders and
//       prints {"game id": "folder", ...} ("" for a game not installed).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "demo/repository.h"
#include "demo/sandbox.h"
#include "demo/server.h"
#include "demo/world.h"

namespace {

using namespace dravna::demo;

struct Args {
    std::string World = DRAVNA_DEMO_WORLD;
    std::string Sandbox;
    int Port = 0;
    bool Offer = false;
    bool HangMainCdn = false;
    ServeOptions Serve;
};

int usage() {
    std::fputs("usage: dravna-demo [--port N] [--world FILE] [--throttle-ms N] [--offer] [--log] [--hang-main-cdn]\n"
               "       dravna-demo --sandbox HOME [--world FILE]\n",
               stderr);
    return 2;
}

bool parse(int argc, char** argv, Args& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--offer") args.Offer = true;
        else if (a == "--log") args.Serve.Log = true;
        else if (a == "--hang-main-cdn") args.HangMainCdn = true;
        else if (a == "--port" && hasValue) args.Port = std::atoi(argv[++i]);
        else if (a == "--world" && hasValue) args.World = argv[++i];
        else if (a == "--throttle-ms" && hasValue) args.Serve.ThrottleMs = std::atoi(argv[++i]);
        else if (a == "--sandbox" && hasValue) args.Sandbox = argv[++i];
        else return false;
    }
    return true;
}

int fatal(const dravna::Error& e) {
    std::fprintf(stderr, "dravna-demo: %s\n", e.message().c_str());
    return 1;
}

// A loopback port that accepts connections (the system does) and never
// answers; it stays open until the process ends.
int silentPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return -1;
    return ntohs(a.sin_port);
}

int sandbox(const Description& desc, const std::string& home) {
    auto folders = makeSandbox(desc, home);
    if (!folders) return fatal(folders.error());
    std::printf("%s\n", nlohmann::json(*folders).dump().c_str());
    return 0;
}

int serve(const Description& desc, const Args& args) {
    // Signals are taken by one waiting thread, which stops the server cleanly.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    httplib::Server server;
    const int port = args.Port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", args.Port) ? args.Port : -1);
    if (port <= 0) return fatal(dravna::Error::msg("не удалось занять порт на 127.0.0.1"));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    // https is what the program needs to offer the browser; the demo serves
    // plain http, so an accepted offer ends in the program's fallback of
    // opening the link in the default browser.
    const WorldAddress address{base, args.Offer ? "https://127.0.0.1:" + std::to_string(port) + "/yandex/Yandex.exe" : ""};
    auto world = makeWorld(desc, address);
    if (!world) return fatal(world.error());

    // The CDNs: the main one hangs by a socket that is never accepted from.
    httplib::Server mainCdn, mirrorCdn;
    const int mirrorPort = mirrorCdn.bind_to_any_port("127.0.0.1");
    const int mainPort = args.HangMainCdn ? silentPort() : mainCdn.bind_to_any_port("127.0.0.1");
    if (mirrorPort <= 0 || mainPort <= 0) return fatal(dravna::Error::msg("не удалось занять порт на 127.0.0.1"));
    ServeOptions options = args.Serve;
    options.MainCdn = "cdn.localhost:" + std::to_string(mainPort);
    options.MirrorCdn = "mirror.localhost:" + std::to_string(mirrorPort);
    auto config = nlohmann::ordered_json::parse(world->ConfigDoc);
    config["cdns"] = {options.MainCdn, options.MirrorCdn};
    world->ConfigDoc = config.dump();

    auto repo = makeRepository(std::move(*world), base);
    if (!repo) return fatal(repo.error());
    Served served{.Repo = std::move(*repo), .Lock = {}};
    addRoutes(server, served, options);
    addCdnRoutes(mirrorCdn, served, options);
    std::thread mirrorThread([&mirrorCdn] { mirrorCdn.listen_after_bind(); });
    std::thread mainThread;
    if (!args.HangMainCdn) {
        addCdnRoutes(mainCdn, served, options);
        mainThread = std::thread([&mainCdn] { mainCdn.listen_after_bind(); });
    }

    std::thread([&server, &mainCdn, &mirrorCdn, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        mainCdn.stop();
        mirrorCdn.stop();
        server.stop();
    }).detach();
    std::printf("%s\n", base.c_str());
    std::fflush(stdout);
    const bool listened = server.listen_after_bind();
    mirrorThread.join();
    if (mainThread.joinable()) mainThread.join();
    return listened ? 0 : fatal(dravna::Error::msg("сервер остановился с ошибкой"));
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!parse(argc, argv, args)) return usage();
    auto desc = loadDescription(args.World);
    if (!desc) return fatal(desc.error());
    return args.Sandbox.empty() ? serve(*desc, args) : sandbox(*desc, args.Sandbox);
}
