/*
 * Turns one run of a benchmark case into a JSON record that sets what was made beside what is
 * required. MeasureFacts sets the case up, makes the run through RecordedRun with the allocation
 * probe and the host's text counters read around it, and then fills in the record. It passes no
 * judgement on the call counts; comparing the two sides is left to the reader of the JSON.
 */
#include "case_facts.h"

#include <algorithm>

#include "alloc_probe.h"
#include "cwzutils_testing.h"
#include "measured_counts.h"

namespace {

nlohmann::json Describe(const StoreCallCounts& counts) {
    nlohmann::json described = nlohmann::json::object();
    for (const auto& [method, count] : counts) described[memstore::MethodName(method)] = count;
    return described;
}

nlohmann::json Describe(const DriverCallCounts& counts) {
    nlohmann::json described = nlohmann::json::object();
    for (const auto& [call, count] : counts) described[DriverCallName(call)] = count;
    return described;
}

// The steps side by side; a step that only one side has is empty on the other.
nlohmann::json DescribeSteps(const std::vector<StoreStep>& made, const std::vector<StoreStep>& required) {
    nlohmann::json steps = nlohmann::json::array();
    // With three steps made and two required, the third row takes its name from the made step and
    // shows an empty "required" with a total of 0.
    for (std::size_t i = 0; i < std::max(made.size(), required.size()); ++i) {
        const StoreStep none;
        const StoreStep& m = i < made.size() ? made[i] : none;
        const StoreStep& r = i < required.size() ? required[i] : none;
        steps.push_back({{"name", r.name.empty() ? m.name : r.name},
                         {"made", Describe(m.calls)},
                         {"required", Describe(r.calls)},
                         {"made_total", Total(m.calls)},
                         {"required_total", Total(r.calls)}});
    }
    return steps;
}

CwzUtilsCounts HostTexts() {
    CwzUtilsCounts counts{};
    cwzTesting_GetCounts(&counts);
    return counts;
}

}  // namespace

// Expects a case that has not been set up yet, since it calls SetUp itself.
nlohmann::json MeasureFacts(BenchCase& benchCase) {
    nlohmann::json facts = {{"id", benchCase.Id()}, {"calls_per_run", benchCase.CallsPerRun()}};
    const HRESULT setUp = benchCase.SetUp();
    facts["set_up_status"] = StatusHex(setUp);
    // The record then holds only the identifier, the calls per run and the set-up status, so a
    // reader must look at the status before asking for other keys.
    if (setUp != status::Ok) return facts;

    CwzUtilsCounts textsBefore{};
    CwzUtilsCounts textsAfter{};
    AllocationCount allocations{};
    const RunRecord run = RecordedRun(benchCase, [&] {
        textsBefore = HostTexts();
        // The address of an exported function tells the probe which object to count. Fetching it
        // also loads the module if nothing has yet, and that happens before counting starts.
        AllocProbe_Start(reinterpret_cast<const void*>(BenchModule().exports().detectBoards));
        const HRESULT result = benchCase.Run();
        // Stopped before the text counters are read again, so that only Run lies between start and
        // stop.
        allocations = AllocProbe_Stop();
        textsAfter = HostTexts();
        return result;
    });

    const CallCounts required = benchCase.Required();
    facts["status"] = StatusHex(run.status);
    facts["store_steps"] = DescribeSteps(run.steps, required.storeSteps);
    facts["driver"] = {{"made", Describe(run.driver)},
                       {"required", Describe(required.driver)},
                       {"made_total", Total(run.driver)},
                       {"required_total", Total(required.driver)}};
    facts["references"] = {{"made", run.referenceCalls}, {"required", required.referenceCalls}};
    // The counters run on from earlier work such as the set-up, so only the difference belongs to
    // this run: 10 before and 14 after means 4.
    facts["text_frees"] = {{"made", textsAfter.frees - textsBefore.frees}, {"required", required.textFrees}};
    const auto loads = run.driver.find(DriverCall::LibraryLoad);
    // The map has no entry for a kind that did not occur, which means 0 loads.
    facts["driver_loads"] = loads == run.driver.end() ? 0 : loads->second;
    // The store is asked for only after the run, because a case may put a new one in place in
    // BeforeEach.
    facts["references_balanced"] = benchCase.Store().UnbalancedReferences().empty();
    facts["host_texts_freed"] = textsAfter.live == textsBefore.live && textsAfter.unknownFrees == textsBefore.unknownFrees;
    facts["module_allocations"] = {{"available", AllocProbe_Available()},
                                   {"calls", allocations.calls},
                                   {"allowed", benchCase.AllowedAllocations()},
                                   {"bytes", allocations.bytes},
                                   {"loader_calls", allocations.loaderCalls},
                                   {"loader_bytes", allocations.loaderBytes}};
    nlohmann::json outcome = nlohmann::json::array();
    for (const auto& [check, holds] : benchCase.Outcome()) outcome.push_back({{"check", check}, {"holds", holds}});
    facts["outcome"] = outcome;
    return facts;
}
