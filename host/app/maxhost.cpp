#include <cstdio>

int main(int argc, char** argv) {
    std::puts("maxhost: not built yet");
    return 0;
}
