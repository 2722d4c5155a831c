// The exception barrier of an entry point: what the body throws becomes a
// status, in the order bare status, CcwzException, anything else.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "store/status_barrier.h"

namespace {

TEST(StatusBarrier, TurnsEveryKindOfExceptionIntoItsStatus) {
    struct Case {
        const char* name;
        std::function<HRESULT()> body;
        HRESULT expected;
    };
    const Case cases[] = {
        {"the body's own status", [] { return status::False; }, status::False},
        {"a bare HRESULT", []() -> HRESULT { throw HRESULT{status::OutOfMemory}; }, status::OutOfMemory},
        {"a bare success status", []() -> HRESULT { throw HRESULT{status::False}; }, status::False},
        {"a bare 32-bit integer", []() -> HRESULT { throw std::int32_t{status::InvalidArg}; }, status::InvalidArg},
        {"a CcwzException", []() -> HRESULT { throw CcwzException{status::Pointer}; }, status::Pointer},
        {"running out of memory", []() -> HRESULT { throw std::bad_alloc(); }, status::Fail},
        {"any other exception", []() -> HRESULT { throw std::runtime_error("x"); }, status::Fail},
    };
    for (const Case& c : cases) EXPECT_EQ(StatusOfBody(c.body), c.expected) << c.name;
}

}  // namespace
