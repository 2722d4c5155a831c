/*
 * Holds what the benchmark cases share: the one loaded module and the choice of cases by
 * identifier. UseModuleFile must come before the first BenchModule call, which settles the path
 * for the rest of the process.
 */
#include "bench_case.h"

#include "measured_counts.h"
#include "serialkiv/status_names.h"

// Puts all calls of the run into a single step. It borrows the name of the first required step, so
// that both sides carry the same name in the report.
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

std::vector<std::unique_ptr<BenchCase>> SelectedCases(const std::string& only) {
    std::vector<std::unique_ptr<BenchCase>> cases;
    for (auto& c : AllCases()) {
        if (only.empty() || c->Id() == only) cases.push_back(std::move(c));
    }
    if (cases.empty()) throw BenchUsageError("no case " + only + " (see --list)");
    return cases;
}

std::string StatusHex(HRESULT status) {
    char text[SERIALKIV_HEX_TEXT_SIZE];
    return SerialKivHexText(static_cast<std::uint32_t>(status), text);
}
