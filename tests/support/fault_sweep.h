// A fault sweep: the same full run, again and again, with the fault at
// position 1, 2, 3, ... until a run no longer reaches the position. Each
// sweep prints one line, which tools/test-all.sh gathers.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "serialkiv/abi_types.h"

// Far beyond any run of the tests' racks and stores.
inline constexpr unsigned kSweepGivesUpAt = 20000;

// `attempt(n)` runs with the fault at position n and says whether the run
// reached it; the sweep stops there, or at the first failed expectation.
// Returns the number of positions at which a fault was placed.
template <class Attempt>
unsigned SweepPositions(const std::string& what, Attempt attempt) {
    unsigned position = 1;
    for (; position < kSweepGivesUpAt; ++position) {
        SCOPED_TRACE(what + ", fault at position " + std::to_string(position));
        const bool reached = attempt(position);
        if (!reached || ::testing::Test::HasFailure()) break;
    }
    if (position == kSweepGivesUpAt) ADD_FAILURE() << what << ": the run never ended";
    const unsigned faulted = position - 1;
    std::printf("fault sweep: %s: %u positions, %s\n", what.c_str(), faulted,
                ::testing::Test::HasFailure() ? "FAILING" : "all passing");
    return faulted;
}

// For a run whose driver request `n` was to fail, of which `sent` requests
// reached the driver: a run that never got there succeeded; one that did
// ends with E_FAIL, sending nothing after the failed request. Whether the
// run reached `n`.
inline bool ExpectEndedAtFailedRequest(HRESULT result, std::size_t sent, unsigned n) {
    if (sent < n) {
        EXPECT_EQ(result, status::Ok);
        return false;
    }
    EXPECT_EQ(result, status::Fail);
    EXPECT_EQ(sent, n) << "a request after the failed one";
    return true;
}
