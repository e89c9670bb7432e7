#pragma once

// A loopback package repository: package records under the repository's API
// path and their archives under /files/, with a log of every request.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace dravna::test {

struct FakePackage {
    std::string ns, name, version;
    std::vector<std::string> deps;  // dependency strings as published
    std::string archive;            // zip bytes served at /files/<ns>-<name>.zip
};

// How an archive download misbehaves.
// Trickle sends 1 KiB every 25 ms; Hold answers only after release().
enum class Serve { Normal, NotFound, DropHalfway, Chunked, Redirect, Trickle, Hold };

class FakeRepo {
public:
    FakeRepo();
    ~FakeRepo() { release(); }  // a held handler would keep the server from stopping
    void add(FakePackage package);
    void serve(const std::string& fullName, Serve how);
    // A body that is not a package record, answered for that name.
    void rawRecord(const std::string& fullName, std::string body);
    // The record of that name is answered only after the pause.
    void slowRecord(const std::string& fullName, std::chrono::milliseconds pause);
    // The most record requests that were being answered at one time.
    int mostInFlight();
    // Connections that requests came over.
    size_t connections();
    std::string origin() const { return server_.url(); }
    std::string archiveUrl(const std::string& fullName) const { return origin() + "/files/" + fullName + ".zip"; }
    // Every path asked for, in order.
    std::vector<std::string> requests();
    // Blocks until the path has been asked for (at most 20 s).
    bool waitForRequest(const std::string& path);
    // Lets held downloads answer.
    void release();
    httplib::Server& server() { return server_.server(); }

private:
    const FakePackage* find(const std::string& fullName) const;  // letter case ignored, like the real one

    std::mutex mu_;
    std::condition_variable changed_;
    bool released_ = false;
    std::map<std::string, FakePackage> packages_;
    std::map<std::string, Serve> serving_;
    std::map<std::string, std::string> raw_;
    std::map<std::string, std::chrono::milliseconds> pauses_;
    std::vector<std::string> requests_;
    std::set<std::string> peers_;
    int inFlight_ = 0, mostInFlight_ = 0;
    // Last, so it stops (and its handlers end) before the data they read goes.
    LoopbackServer server_;
};

std::string lower(std::string s);

}  // namespace dravna::test
