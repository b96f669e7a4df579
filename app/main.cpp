#include <cstdio>

int main() {
    std::puts("Vindle: headless build");
    return 0;
}
