// Times every benchmark case as the median of many runs, measured with the
// standard library's steady clock alone: the program that times the
// Windows DLL under Wine, where neither Google Benchmark nor callgrind is
// at hand. It builds natively as well. One more run of each case, outside
// the timing, checks that it made exactly the calls that it requires.
//
//   serialkiv-timing [--module=FILE] [--runs=N] [--case=CASE] [--json=FILE] [--list] [--help]
//
// --module  the module file to load; by default the one beside the program
// --runs    timed runs of each case (default 31)
// --case    only this case (see --list)
// --json    also write the figures to FILE as JSON
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "bench_case.h"
#include "driver_placement.h"
#include "measured_counts.h"

namespace {

struct Options {
    std::string module;
    unsigned runs = 31;
    std::string only;
    std::string json;
    bool list = false;
};

// An empty value names no file or case: refused, not taken for the default.
const CLI::Validator kNotEmpty(
    [](const std::string& value) { return value.empty() ? std::string("an empty value is not allowed") : std::string(); }, "",
    "not empty");

// The options, or nullopt when the line asked for the help, which is then printed.
std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    CLI::App app("Times every benchmark case as the median of many runs.", "serialkiv-timing");
    app.add_option("--module", options.module, "the module file to load; by default the one beside the program")
        ->type_name("FILE")
        ->check(kNotEmpty);
    app.add_option("--runs", options.runs, "timed runs of each case")
        ->type_name("N")
        ->check(CLI::Range(1u, 100000u))
        ->capture_default_str();
    app.add_option("--case", options.only, "only this case (see --list)")->type_name("CASE")->check(kNotEmpty);
    app.add_option("--json", options.json, "also write the figures to FILE as JSON")->type_name("FILE")->check(kNotEmpty);
    app.add_flag("--list", options.list, "the case identifiers");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        throw BenchUsageError(std::string(error.what()) + " (see --help)");
    }
    return options;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Equal counts, a call counted 0 on one side and missing on the other alike.
template <class Counts>
bool SameCounts(const Counts& a, const Counts& b) {
    const auto covered = [](const Counts& one, const Counts& other) {
        for (const auto& [call, count] : one) {
            const auto found = other.find(call);
            if (count != (found == other.end() ? 0 : found->second)) return false;
        }
        return true;
    };
    return covered(a, b) && covered(b, a);
}

// One run with the store's calls recorded: whether it made exactly the
// driver requests and store calls that the case requires.
bool MakesTheRequiredCalls(BenchCase& benchCase) {
    const RunRecord run = RecordedRun(benchCase);
    if (run.status != status::Ok) return false;
    const CallCounts required = benchCase.Required();
    if (run.steps.size() != required.storeSteps.size()) return false;
    for (std::size_t i = 0; i < run.steps.size(); ++i) {
        if (!SameCounts(run.steps[i].calls, required.storeSteps[i].calls)) return false;
    }
    return SameCounts(run.driver, required.driver);
}

// The case's figures; "error" holds why a case could not be timed.
nlohmann::json TimeCase(BenchCase& benchCase, unsigned runs) {
    nlohmann::json figures = {{"case", benchCase.Id()},
                              {"kind", benchCase.Id().substr(0, benchCase.Id().find('.'))},
                              {"exportCalls", benchCase.CallsPerRun()},
                              {"runs", runs}};
    if (const HRESULT setUp = benchCase.SetUp(); setUp != status::Ok) {
        figures["error"] = "set-up fails with " + StatusHex(setUp);
        return figures;
    }
    std::vector<double> microseconds;
    for (unsigned run = 0; run < runs; ++run) {
        benchCase.BeforeEach();
        const auto start = std::chrono::steady_clock::now();
        const HRESULT result = benchCase.Run();
        const auto end = std::chrono::steady_clock::now();
        if (result != status::Ok) {
            figures["error"] = "returns " + StatusHex(result);
            return figures;
        }
        microseconds.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    figures["medianMicroseconds"] = Median(microseconds);
    figures["fastestMicroseconds"] = *std::min_element(microseconds.begin(), microseconds.end());
    figures["callsAsRequired"] = MakesTheRequiredCalls(benchCase);
    return figures;
}

void PrintRow(const nlohmann::json& figures) {
    if (figures.contains("error")) {
        std::printf("| %s | %s |\n", figures["case"].get<std::string>().c_str(),
                    figures["error"].get<std::string>().c_str());
        return;
    }
    const double median = figures["medianMicroseconds"];
    const unsigned calls = figures["exportCalls"];
    std::printf("| %s | %u | %.1f µs | %.2f µs | %.1f µs | %s |\n", figures["case"].get<std::string>().c_str(),
                figures["runs"].get<unsigned>(), median, median / calls, figures["fastestMicroseconds"].get<double>(),
                figures["callsAsRequired"].get<bool>() ? "yes" : "NO");
}

int Main(int argc, char** argv) {
    const std::optional<Options> parsed = ParseOptions(argc, argv);
    if (!parsed) return 0;
    const Options& options = *parsed;
    const std::vector<std::unique_ptr<BenchCase>> cases = SelectedCases(options.only);
    if (options.list) {
        for (const auto& c : cases) std::cout << c->Id() << '\n';
        return 0;
    }
    if (!options.module.empty()) UseModuleFile(options.module);
    const DriverPlacement driver = PlaceSimulatedDriver();
    if (!driver.note.empty()) std::cerr << "serialkiv-timing: " << driver.note << '\n';

    nlohmann::json all = {{"module", BenchModule().path()}, {"cases", nlohmann::json::array()}};
    std::printf("| case | runs | median per run | per export call | fastest run | calls as required |\n");
    std::printf("|---|---|---|---|---|---|\n");
    bool allTimed = true;
    for (const auto& c : cases) {
        const nlohmann::json figures = TimeCase(*c, options.runs);
        PrintRow(figures);
        std::fflush(stdout);
        allTimed = allTimed && !figures.contains("error") && figures["callsAsRequired"].get<bool>();
        all["cases"].push_back(figures);
    }
    if (!options.json.empty()) {
        std::ofstream out(options.json);
        out << all.dump(1) << '\n';
        if (!out) throw std::runtime_error(options.json + ": cannot write the figures");
    }
    return allTimed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const BenchUsageError& usage) {
        std::cerr << "serialkiv-timing: " << usage.what() << '\n';
        return 2;
    } catch (const std::exception& failure) {
        std::cerr << "serialkiv-timing: " << failure.what() << '\n';
        return 1;
    }
}
