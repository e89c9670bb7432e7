/*
 * Gives each thread its own 64-bit generator, seeded once from std::random_device.
 */
#include "base/random_name.h"

#include <random>

namespace dravna {

uint64_t randomNameNumber() {
    thread_local std::mt19937_64 rng{std::random_device{}()};
    return rng();
}

}  // namespace dravna
