#include "bench_case.h"

#include "measured_counts.h"

std::vector<StoreStep> BenchCase::Steps(const std::vector<memstore::StoreCall>& calls) const {
    const std::vector<StoreStep> required = Required().storeSteps;
    return {{required.empty() ? Id() : required.front().name, CountStoreCalls(calls)}};
}

namespace {

std::string& ModuleFile() {
    static std::string path;
    return path;
}

}  // namespace

void UseModuleFile(const std::string& path) { ModuleFile() = path; }

LoadedModule& BenchModule() {
    // Kept to the end: stores hold its work.
    static LoadedModule* module = new LoadedModule(ModuleFile().empty() ? DefaultModulePath() : ModuleFile());
    return *module;
}
