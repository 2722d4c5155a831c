/*
 * Turns the raw records of one benchmark run into counts that can be set against the required
 * ones. The store's calls come from a recorder hooked in around the run, and the driver's come
 * from the simulated driver's own log. The case itself decides how its store calls are divided
 * into steps, and a detection can use DetectionSteps for that.
 */
#include "measured_counts.h"

#include <algorithm>

#include "call_recorder.h"
#include "required_counts.h"
#include "serialkiv/identifiers.h"

using memstore::StoreCall;
using memstore::StoreMethod;

namespace {

using Calls = std::vector<StoreCall>;

StoreCallCounts Count(Calls::const_iterator begin, Calls::const_iterator end) {
    StoreCallCounts counts;
    for (auto call = begin; call != end; ++call) {
        // Reference calls are left to RecordedRun, which tallies them apart from the steps.
        if (call->method != StoreMethod::AddRef && call->method != StoreMethod::Release) ++counts[call->method];
    }
    return counts;
}

bool OpensPortPublication(const StoreCall& call) {
    return call.method == StoreMethod::CreateObjectQuery && SameObjectId(call.classId, PortClassId);
}

bool OpensBoardPublication(const StoreCall& call) {
    return call.method == StoreMethod::GetObjectById ||
           (call.method == StoreMethod::CreateInstance && SameObjectId(call.classId, BoardClassId));
}

}  // namespace

StoreCallCounts CountStoreCalls(const Calls& calls) { return Count(calls.begin(), calls.end()); }

// Consecutive half-open ranges put each call in exactly one step. For example, QueryInterface, a
// board query, NextObject, a port query, NextObject, a port CreateInstance and a board
// CreateInstance split into 1, 2, 3 and 1 calls.
std::vector<StoreStep> DetectionSteps(const Calls& calls) {
    auto query = std::find_if(calls.begin(), calls.end(),
                              [](const StoreCall& call) { return call.method == StoreMethod::QueryInterface; });
    // Without a QueryInterface the first step is empty and reconciliation starts at the first
    // call.
    const auto reconciliation = query == calls.end() ? calls.begin() : query + 1;
    const auto ports = std::find_if(reconciliation, calls.end(), OpensPortPublication);
    // The search starts at the port query, so an earlier GetObjectById cannot open this step. If
    // no port query was made, both publication steps are empty.
    const auto boards = std::find_if(ports, calls.end(), OpensBoardPublication);
    return {
        {kFastStorageStep, Count(calls.begin(), reconciliation)},
        {kReconciliationStep, Count(reconciliation, ports)},
        {kPortPublicationStep, Count(ports, boards)},
        {kBoardPublicationStep, Count(boards, calls.end())},
    };
}

DriverCallCounts CountDriverCalls(const std::vector<simserial::LoggedRequest>& log, const simserial::LoadCounts& loads) {
    DriverCallCounts counts;
    for (const simserial::LoggedRequest& request : log) ++counts[DriverCallOf(request.code)];
    // Zero loads leave no entry, just as a request that was never made has none.
    if (loads.loads != 0) counts[DriverCall::LibraryLoad] = loads.loads;
    return counts;
}

RunRecord RecordedRun(BenchCase& benchCase, const std::function<HRESULT()>& run) {
    benchCase.BeforeEach();
    memstore::CallRecorder recorder;
    // Hooked in only after BeforeEach, so that the preparation's store calls are not counted.
    benchCase.Store().SetHooks(&recorder);
    const HRESULT status = run();
    // The recorder is a local object, so the store must let go of it before this function returns.
    benchCase.Store().SetHooks(nullptr);
    const std::vector<StoreCall> calls = recorder.Calls();
    const auto references = std::count_if(calls.begin(), calls.end(), [](const StoreCall& call) {
        return call.method == StoreMethod::AddRef || call.method == StoreMethod::Release;
    });
    return {status, benchCase.Steps(calls), CountDriverCalls(simserial::Log(), simserial::Loads()),
            static_cast<std::uint64_t>(references)};
}

RunRecord RecordedRun(BenchCase& benchCase) {
    return RecordedRun(benchCase, [&benchCase] { return benchCase.Run(); });
}
