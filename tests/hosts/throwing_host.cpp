// What a host built with MinGW-w64 g++ and its shared runtime does while it
// calls the module: it throws and catches C++ exceptions of its own through
// libgcc_s_dw2-1.dll and libstdc++-6.dll, on the calling thread (the
// module is called from inside one of the host's handlers) and on a second
// thread at the same time. Each throw is checked to arrive at its own
// handler with its own value, and the handled one to be intact afterwards.
#include <atomic>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

std::atomic<bool> stopping{false};
std::atomic<long> thrown{0};
std::atomic<long> wrong{0};
std::thread thrower;

// One throw of the host, caught where it should be with what was thrown.
bool ThrowAndCatch(long value) {
    try {
        throw std::runtime_error(std::to_string(value));
    } catch (const std::runtime_error& caught) {
        return caught.what() == std::to_string(value);
    } catch (...) {
        return false;
    }
}

}  // namespace

extern "C" __declspec(dllexport) void ThrowingHost_StartThread() {
    thrower = std::thread([] {
        for (long i = 0; !stopping.load(); ++i) {
            thrown.fetch_add(1);
            if (!ThrowAndCatch(i)) wrong.fetch_add(1);
        }
    });
}

// The number of the second thread's throws; `wrongOut` gets how many of them
// did not arrive as thrown.
extern "C" __declspec(dllexport) long ThrowingHost_StopThread(long* wrongOut) {
    stopping.store(true);
    thrower.join();
    *wrongOut = wrong.load();
    return thrown.load();
}

// `body()` runs inside the host's handler of an exception of its own; the
// host rethrows that exception afterwards and catches it again. Whether the
// exception survived the call intact; the body's result in `result`.
extern "C" __declspec(dllexport) bool ThrowingHost_RunInsideCatch(int (*body)(), int* result) {
    try {
        throw std::runtime_error("the host's own");
    } catch (const std::runtime_error&) {
        *result = body();
        if (!ThrowAndCatch(-1)) return false;
        try {
            throw;
        } catch (const std::runtime_error& again) {
            return std::string(again.what()) == "the host's own";
        }
    }
    return false;
}
