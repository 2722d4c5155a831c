// The exception barrier of an entry point that reaches the store: whatever
// the body throws becomes a status, and nothing leaves.
#pragma once

#include <cstdint>

#include "exception_scope.h"
#include "store/ccwz_exception.h"

// The body's status; or, for an exception, in this order: a bare signed
// 32-bit status thrown from below, unchanged; a CcwzException's status;
// anything else, E_FAIL. The runtime's record of the exceptions in flight
// lives in the barrier's own scope, and where the runtime would end the
// process it comes back here instead, with E_FAIL.
template <class Body>
HRESULT StatusOfBody(Body&& body) noexcept {
    [[maybe_unused]] ExceptionScope exceptions;
    if (SK_RETURNED_TO_BARRIER(exceptions)) return status::Fail;
    try {
        return body();
    } catch (HRESULT thrown) {
        return thrown;
#if defined(_WIN32)
    } catch (std::int32_t thrown) {  // HRESULT is `long` there, a distinct type
        return thrown;
#endif
    } catch (const CcwzException& failure) {
        return failure.status;
    } catch (...) {
        return status::Fail;
    }
}
