// One benchmarked operation of the module, as a host makes it: the module
// loaded from its file, the in-memory store and the simulated driver.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "call_counts.h"
#include "memory_store.h"
#include "module_loader.h"

class BenchCase {
public:
    virtual ~BenchCase() = default;

    // "detect.first.256p64b": what the figures are filed under.
    virtual std::string Id() const = 0;

    // Once, before anything else; a failure (a detection that the case
    // needs) means that the case cannot be measured.
    virtual HRESULT SetUp() = 0;
    // Before every run, not measured: a fresh rack log and, where the case
    // needs it, a fresh store.
    virtual void BeforeEach() = 0;
    // False when BeforeEach does nothing: timing then does not stop around it.
    virtual bool PreparesEachRun() const { return true; }
    // The measured operation; its status.
    virtual HRESULT Run() = 0;
    // Export calls that one run makes.
    virtual unsigned CallsPerRun() const { return 1; }

    virtual memstore::MemoryStore& Store() = 0;
    virtual CallCounts Required() const = 0;
    // Heap allocations that the module may make itself in one run.
    virtual std::uint64_t AllowedAllocations() const { return 0; }
    // The recorded store calls of one run, split into the steps of Required().
    virtual std::vector<StoreStep> Steps(const std::vector<memstore::StoreCall>& calls) const;
    // What one run must leave behind besides its calls: each check a
    // description and whether it holds. Called right after a run.
    virtual std::vector<std::pair<std::string, bool>> Outcome() const { return {}; }
};

// The module under measurement, loaded at its first use from the file that
// UseModuleFile named, or else from the one beside the program.
LoadedModule& BenchModule();
void UseModuleFile(const std::string& path);

std::vector<std::unique_ptr<BenchCase>> DetectionCases();
std::vector<std::unique_ptr<BenchCase>> ApplyCases();
std::vector<std::unique_ptr<BenchCase>> QueryCases();
std::vector<std::unique_ptr<BenchCase>> ImportCases();

inline std::vector<std::unique_ptr<BenchCase>> AllCases() {
    std::vector<std::unique_ptr<BenchCase>> cases = DetectionCases();
    for (auto* more : {&ApplyCases, &QueryCases, &ImportCases}) {
        for (auto& c : (*more)()) cases.push_back(std::move(c));
    }
    return cases;
}

// A bad command line of a benchmark program, such as a case that does not
// exist: the program ends with status 2.
class BenchUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every case, or only the one with the identifier `only` when that is not
// empty; throws BenchUsageError when no case has it.
std::vector<std::unique_ptr<BenchCase>> SelectedCases(const std::string& only);

// "0x80004005": a status as the figures show it.
std::string StatusHex(HRESULT status);
