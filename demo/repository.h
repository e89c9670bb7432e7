#pragma once

// What the demo world serves, ready to answer: the catalogue documents, the
// package records with their archives, and the pictures.

#include <map>
#include <string>

#include "base/error.h"
#include "demo/world.h"

namespace dravna::demo {

struct Repository {
    std::string Base;  // http://127.0.0.1:PORT
    World Catalogue;
    std::map<std::string, std::string> Records;   // lower-cased full name -> package record
    std::map<std::string, std::string> Archives;  // "Ns-Name-1.2.3.zip" -> bytes
};

Result<Repository> makeRepository(World world, const std::string& base);

// Publishes a newer release of a package, as its author would while the
// program runs: the last number of the version goes up by one, a new archive
// carries it, the record and the catalogue's entries name it, and the older
// archive stays downloadable. Answers the new record.
Result<std::string> publishNewer(Repository& repo, const std::string& fullName);

}  // namespace dravna::demo
