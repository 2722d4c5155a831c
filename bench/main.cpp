// The benchmark program. Without options of its own it is a Google
// Benchmark program timing every case. Its own options:
//   --facts                 one run of every case, its calls and the module's
//                           allocations beside what is required, as JSON
//   --instructions=CASE     one run of CASE, with only that run collected
//                           when the program runs under callgrind
//                           (valgrind --tool=callgrind --collect-atstart=no)
//   --list                  the case identifiers
//   --check-probe           whether the allocation counting works here
// Each of them takes --case=CASE to restrict it to one case, and every run
// --driver-prefix=DIR for the prefix in which the simulated driver is put
// (by default bench-prefix beside the program's directory): programs that
// run at once each take one of their own.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bench_case.h"
#include "case_facts.h"
#include "probe_check.h"

namespace {

namespace fs = std::filesystem;

std::string ProgramDirectory() {
    const std::string path = DefaultModulePath();
    return path.substr(0, path.find_last_of('/'));
}

// The module finds the driver at "C:\vy-rt\system\serial.dll" below the
// prefix: the simulated driver, in a prefix of the benchmarks' own, or the
// one given.
void PrepareDriverPrefix(const std::string& given) {
    const fs::path bin = ProgramDirectory();
    const fs::path prefix = given.empty() ? bin.parent_path() / "bench-prefix" : fs::absolute(given);
    const fs::path driver = prefix / "drive_c" / "vy-rt" / "system" / "serial.dll";
    fs::create_directories(driver.parent_path());
    // Copied aside and renamed over the old file: other benchmark processes
    // may have the old one mapped, and overwriting a mapped file in place
    // pulls the pages from under them.
    const fs::path copy = driver.string() + "." + std::to_string(getpid());
    fs::copy_file(bin / "libserial.so", copy, fs::copy_options::overwrite_existing);
    fs::rename(copy, driver);
    setenv("SERIALKIV_PREFIX", prefix.c_str(), 1);
}

// Set when a case could not be timed: the program then ends with status 1.
bool someCaseFailed = false;

void Time(benchmark::State& state, BenchCase& benchCase, const HRESULT& setUp) {
    if (setUp != status::Ok) {
        state.SkipWithError(("set-up fails with " + StatusHex(setUp)).c_str());
        someCaseFailed = true;
        return;
    }
    HRESULT result = status::Ok;
    const bool prepareEach = benchCase.PreparesEachRun();
    for (auto _ : state) {
        if (prepareEach) {
            state.PauseTiming();
            benchCase.BeforeEach();
            state.ResumeTiming();
        }
        result = benchCase.Run();
        if (result != status::Ok) break;
    }
    if (result != status::Ok) {
        state.SkipWithError(("returns " + StatusHex(result)).c_str());
        someCaseFailed = true;
        return;
    }
    state.counters["calls_per_run"] = benchCase.CallsPerRun();
}

int TimeCases(std::vector<std::unique_ptr<BenchCase>>& cases, int argc, char** argv) {
    // Each case is set up once, at its first timing.
    std::vector<std::optional<HRESULT>> setUps(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        benchmark::RegisterBenchmark(cases[i]->Id().c_str(), [&cases, &setUps, i](benchmark::State& state) {
            if (!setUps[i]) setUps[i] = cases[i]->SetUp();
            Time(state, *cases[i], *setUps[i]);
        })->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return someCaseFailed ? 1 : 0;
}

// A first run outside the collection, so that the collected one finds the
// process as the timed runs do: bound symbols, filled caches of the C library.
int CollectInstructions(BenchCase& benchCase) {
    const HRESULT setUp = benchCase.SetUp();
    if (setUp != status::Ok) {
        std::fprintf(stderr, "serialkiv-bench: %s: set-up fails with %s\n", benchCase.Id().c_str(),
                     StatusHex(setUp).c_str());
        return 1;
    }
    benchCase.BeforeEach();
    benchCase.Run();
    benchCase.BeforeEach();
    CALLGRIND_TOGGLE_COLLECT;
    const HRESULT result = benchCase.Run();
    CALLGRIND_TOGGLE_COLLECT;
    if (result != status::Ok) {
        std::fprintf(stderr, "serialkiv-bench: %s returns %s\n", benchCase.Id().c_str(), StatusHex(result).c_str());
        return 1;
    }
    return 0;
}

std::string OptionValue(const std::string& arg, const std::string& option) {
    return arg.rfind(option + "=", 0) == 0 ? arg.substr(option.size() + 1) : std::string();
}

int Main(int argc, char** argv) {
    std::string mode;
    std::string only;
    std::string driverPrefix;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--facts" || arg == "--list" || arg == "--check-probe") {
            mode = arg;
        } else if (const std::string value = OptionValue(arg, "--instructions"); !value.empty()) {
            mode = "--instructions";
            only = value;
        } else if (const std::string selected = OptionValue(arg, "--case"); !selected.empty()) {
            only = selected;
        } else if (const std::string prefix = OptionValue(arg, "--driver-prefix"); !prefix.empty()) {
            driverPrefix = prefix;
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (mode == "--check-probe") {
        const std::vector<std::string> failures = CheckAllocationProbe();
        for (const std::string& failure : failures) std::cerr << "serialkiv-bench: " << failure << '\n';
        return failures.empty() ? 0 : 1;
    }
    PrepareDriverPrefix(driverPrefix);
    std::vector<std::unique_ptr<BenchCase>> cases = SelectedCases(only);
    if (mode == "--list") {
        for (const auto& c : cases) std::cout << c->Id() << '\n';
        return 0;
    }
    if (mode == "--facts") {
        nlohmann::json all = nlohmann::json::array();
        for (const auto& c : cases) all.push_back(MeasureFacts(*c));
        std::cout << all.dump(1) << '\n';
        return 0;
    }
    if (mode == "--instructions") return CollectInstructions(*cases.front());
    int count = static_cast<int>(rest.size());
    return TimeCases(cases, count, rest.data());
}

}  // namespace

int main(int argc, char** argv) {
    // A module, driver or rack that cannot be had ends the program with its reason.
    try {
        return Main(argc, argv);
    } catch (const BenchUsageError& usage) {
        std::cerr << "serialkiv-bench: " << usage.what() << '\n';
        return 2;
    } catch (const std::exception& failure) {
        std::cerr << "serialkiv-bench: " << failure.what() << '\n';
        return 1;
    }
}
