// The calls that a benchmarked operation made, read back from the store's
// call recorder and the simulated driver's log, in the shape of the
// required counts.
#pragma once

#include <functional>
#include <vector>

#include "bench_case.h"
#include "call_counts.h"
#include "simserial_client.h"

// Counts the calls that return a status (AddRef and Release are left out).
StoreCallCounts CountStoreCalls(const std::vector<memstore::StoreCall>& calls);

// Splits the calls of one detection at the calls that open each step: the
// fast-storage query ends with the first QueryInterface; port publication
// opens with the query for port objects; board publication with the first
// fetch of an object by identifier or creation of a board object;
// reconciliation is what lies between the first and the second.
std::vector<StoreStep> DetectionSteps(const std::vector<memstore::StoreCall>& calls);

DriverCallCounts CountDriverCalls(const std::vector<simserial::LoggedRequest>& log, const simserial::LoadCounts& loads);

// What one run of a case did: its status, its store calls in the case's
// steps and its driver requests.
struct RunRecord {
    HRESULT status;
    std::vector<StoreStep> steps;
    DriverCallCounts driver;
    std::uint64_t referenceCalls;  // AddRef and Release on the store's interfaces
};

// One run of the case, prepared by BeforeEach, with the store's calls
// recorded. `run` makes the run: the case's Run, or Run inside a probe of
// the caller's, which then finds the recorder already in place.
RunRecord RecordedRun(BenchCase& benchCase, const std::function<HRESULT()>& run);
RunRecord RecordedRun(BenchCase& benchCase);
