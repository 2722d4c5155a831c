// Leaks a block on purpose: run with the test programs' sanitizer settings,
// the leak checker must report it, which shows that it watches the tests.
#include <cstdio>

int main() {
    char* volatile forgotten = new char[48];
    std::snprintf(forgotten, 48, "never freed");
    forgotten = nullptr;
    return 0;
}
