#include <cstdio>

int main() {
    std::puts("Cascade: only the engine exists so far; the game arrives with later work.");
    return 0;
}
