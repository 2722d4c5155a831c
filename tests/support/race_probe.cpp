// Two threads write one plain counter at once on purpose: run with the test
// programs' sanitizer settings, the race detector must report it, which
// shows that it watches the threaded tests.
#include <thread>

namespace {
int counter = 0;
void Count() {
    for (int i = 0; i < 1000; ++i) counter = counter + 1;
}
}  // namespace

int main() {
    std::thread first(Count);
    std::thread second(Count);
    first.join();
    second.join();
    return counter > 0 ? 0 : 1;
}
