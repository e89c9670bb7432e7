// A planted data race: two threads write one counter without a lock.
#include <thread>

int counter = 0;

int main() {
    std::thread a([] { ++counter; });
    std::thread b([] { ++counter; });
    a.join();
    b.join();
    return counter == 2 ? 0 : 1;
}
