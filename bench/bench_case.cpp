#include "bench_case.h"

#include "measured_counts.h"

std::vector<StoreStep> BenchCase::Steps(const std::vector<memstore::StoreCall>& calls) const {
    const std::vector<StoreStep> required = Required().storeSteps;
    return {{required.empty() ? Id() : required.front().name, CountStoreCalls(calls)}};
}

LoadedModule& BenchModule() {
    static LoadedModule* module = new LoadedModule(DefaultModulePath());  // kept to the end: stores hold its work
    return *module;
}
