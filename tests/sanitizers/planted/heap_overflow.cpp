// A planted heap overflow: one element written past the end of a block.
#include <cstdlib>

int main(int argc, char**) {
    int* block = new int[4];
    block[argc + 3] = 1;
    const int last = block[argc + 3];
    delete[] block;
    return last;
}
