// report: one HTML page that shows a rack as a person looks at the
// hardware, with how a detection of it went, for a support engineer.
#include <cstdio>
#include <filesystem>

#include <fmt/format.h>

#include "command_words.h"
#include "commands.h"
#include "common_options.h"
#include "diagnostics_capture.h"
#include "driver_placement.h"
#include "host_error.h"
#include "module_boards.h"
#include "property_values.h"
#include "rack_facts.h"
#include "rack_report.h"
#include "report.h"
#include "report_problems.h"
#include "safe_output.h"
#include "serialkiv/identifiers.h"
#include "simulator_log.h"
#include "status_text.h"
#include "store_comparison.h"
#include "store_file.h"
#include "store_tree.h"

namespace {

ReportedRack ReadRack(const std::string& path) {
    try {
        return ReadReportedRack(FileCallPath(path));
    } catch (const simserial::RackError& bad) {
        throw FileError(bad.what());
    }
}

std::unique_ptr<memstore::MemoryStore> ReadStore(const std::string& path) {
    const std::string file = FileCallPath(path);
    if (!std::filesystem::is_regular_file(file)) throw FileError(fmt::format("{}: no such store file", path));
    auto store = std::make_unique<memstore::MemoryStore>();
    try {
        memstore::LoadStoreFile(*store, file);
    } catch (const memstore::StoreFileError& bad) {
        throw FileError(bad.what());
    }
    return store;
}

// The file name of a path the tool was given in UTF-8, in UTF-8.
std::string FileNameOf(const std::string& path) {
    const std::u8string name = std::filesystem::path(std::u8string(path.begin(), path.end())).filename().u8string();
    return std::string(name.begin(), name.end());
}

std::vector<ReportPort> PortsOf(const std::vector<TreeObject>& objects, const DetectionAnswers& answers) {
    std::vector<ReportPort> ports;
    for (const TreeObject& object : objects) {
        ReportPort port{PortNameOf(object), {}, {}};
        if (const auto found = answers.find(port.name); found != answers.end()) port.answers = found->second;
        ports.push_back(std::move(port));
    }
    return ports;
}

void CountObjects(DetectionOutcome& outcome, const StoreTree& tree) {
    outcome.boardObjects = tree.boards.size();
    for (const TreeBoard& board : tree.boards) outcome.portObjects += board.ports.size();
    outcome.portObjects += tree.portsOnNoBoard.size();
}

void AddHardware(RackReport& report, const StoreTree& tree, const DetectionAnswers& answers) {
    for (const TreeBoard& board : tree.boards)
        report.boards.push_back({TextValue(board.object, PropBoardName), TextValue(board.object, PropBoardIdentity),
                                 PortsOf(board.ports, answers)});
    report.portsOnNoBoard = PortsOf(tree.portsOnNoBoard, answers);
}

// What the run tells the person or script: where the page went, what it
// shows, and the same problems as the page lists first.
struct ReportResult final : CommandResult {
    const RackReport& report;
    std::string page;
    std::vector<Problem> problems;

    ReportResult(const RackReport& shown, std::string written)
        : report(shown), page(std::move(written)), problems(ReportProblems(shown)) {}

    std::size_t Ports() const {
        std::size_t ports = report.portsOnNoBoard.size();
        for (const ReportBoard& board : report.boards) ports += board.ports.size();
        return ports;
    }

    nlohmann::ordered_json Json() const override {
        const DetectionOutcome& outcome = report.outcome;
        nlohmann::ordered_json json;
        json["page"] = page;
        json["rack"] = report.rackName;
        json["detection"] = {{"succeeded", outcome.succeeded}, {"status", outcome.status},
                             {"boardsChanged", outcome.boardsChanged}, {"boardObjects", outcome.boardObjects},
                             {"portObjects", outcome.portObjects}, {"failures", outcome.failures}};
        json["hardware"] = report.hardwareOfRack ? "rack" : "detection";
        json["boards"] = report.boards.size();
        json["ports"] = Ports();
        if (report.store) json["storeDifferences"] = report.store->differences.size();
        nlohmann::ordered_json counts = nlohmann::ordered_json::object();
        for (const ProblemKind kind : kProblemKinds) counts[NamesOf(kind).key] = 0;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Problem& problem : problems) {
            counts[NamesOf(problem.kind).key] = counts[NamesOf(problem.kind).key].get<std::size_t>() + 1;
            list.push_back({{"kind", NamesOf(problem.kind).key}, {"subject", problem.subject}, {"problem", problem.text},
                            {"anchor", problem.anchor}});
        }
        json["problemCounts"] = std::move(counts);
        json["problems"] = std::move(list);
        return json;
    }

    std::string Text() const override {
        std::string text =
            report.hardwareOfRack
                ? fmt::format("Report of a detection that failed ({}), with the rack's {} boards and {} ports as its driver "
                              "describes them, written to {}\n",
                              report.outcome.status, report.boards.size(), Ports(), page)
                : fmt::format("Report of {} boards and {} ports written to {}\n", report.boards.size(), Ports(), page);
        text += fmt::format("Problems: {}\n", problems.size());
        for (const Problem& problem : problems)
            text += fmt::format("  {}: {}: {}\n", NamesOf(problem.kind).label, problem.subject, problem.text);
        return text;
    }
};

class ReportCommand final : public Command {
public:
    ReportCommand()
        : Command("report", "write an HTML page that shows the rack and how a detection of it went",
                  "Runs one detection of RACK.json through the module with the simulated driver and an\n"
                  "empty in-memory store, as detect does, with the module's diagnostics lines on, and\n"
                  "writes one self-contained HTML page into FILE: the boards by chassis and slot under\n"
                  "the names the module composed, each port's settings against the limits it reported,\n"
                  "the reads the driver refused and those that failed by their request number\n"
                  "(order-dependent) marked, the detection's status, objects written and whether the\n"
                  "boards changed, and the diagnostics lines. With --store, also what in STORE differs\n"
                  "from what the detection writes.\n"
                  "\n"
                  "A rack or store file that cannot be read or is not valid, and a store of another rack\n"
                  "(none of its boards is one the detection found, or, where either has no board, none\n"
                  "of its ports), end the run with exit status 3 and write no page.\n"
                  "A detection that fails is reported in the page like one that succeeds, with the rack's\n"
                  "boards and ports as its driver describes them.\n"
                  "\n"
                  "The page, the lines printed and --json list the same problems first: why a detection\n"
                  "failed, boards sharing an identity or a place, a UniqueId that is the not-reported\n"
                  "value, a board whose number of ports differs from the ports found, texts cut at 64\n"
                  "bytes, empty names or identities, ports on no board and why, reads refused, settings\n"
                  "outside their limits, the not-reported value used as a number, the faults the rack's\n"
                  "driver script plays, and what the store differs in.\n") {}

    void Declare(CommandLine& line) override {
        line.Argument("RACK.json", rack_, "the rack description to report on");
        line.Value("-s,--store", store_, "STORE", "compare this store file with what the detection writes");
        line.Value("--html", html_, "FILE", "write the page into this file (needed)");
        DeclareJson(line, output_);
        DeclareModule(line, module_);
    }

    int Run() override {
        if (!html_) throw UsageError("report: --html FILE is needed (see serialkiv-host report --help)");
        std::vector<std::string> inputs{FileCallPath(rack_), FileCallPath(module_.value_or(DefaultModulePath()))};
        if (store_) inputs.push_back(FileCallPath(*store_));
        fileio::CheckOutputFile(FileCallPath(*html_), inputs);
        const ReportedRack rack = ReadRack(rack_);
        const std::unique_ptr<memstore::MemoryStore> given = store_ ? ReadStore(*store_) : nullptr;

        RackReport report;
        report.rackName = FileNameOf(rack_);
        const auto session = std::make_unique<HostSession>(SessionFiles{rack_, std::nullopt, module_.value_or(DefaultModulePath())});
        HostSession::Detection detection{};
        {
            const DiagnosticsCapture diagnostics;
            detection = session->Detect();
            report.diagnostics = diagnostics.Lines();
        }
        report.outcome.succeeded = !Failed(detection.status);
        report.outcome.status = StatusText(detection.status);
        report.outcome.boardsChanged = detection.boardsChanged;
        if (!report.outcome.succeeded) report.outcome.failures = DetectionFailures(report.diagnostics);
        const std::vector<DriverExchange> exchanges = simulator_log::Exchanges(0);
        const DetectionAnswers answers = AnswersOf(exchanges, rack.rack, rack.unasked);
        const StoreTree tree = ReadStoreTree(session->Store(), session->Parent(), ModuleBoardLookup(session->Module()));
        CountObjects(report.outcome, tree);
        if (report.outcome.succeeded)
            AddHardware(report, tree, answers);
        else
            AddRackHardware(report, rack, answers);
        NumberPortRows(report);
        report.rackBoardOfPort = RackBoardsOfPorts(rack.description);
        report.scriptedFaults = ScriptedFaults(rack.rack.faults, exchanges);
        if (given) {
            const std::string storeName = FileNameOf(*store_);
            if (!SharesHardware(*given, session->Store()))
                throw FileError(fmt::format("{}: the store is of another rack: none of its boards or ports is one of {}", *store_,
                                           report.rackName));
            report.store = StoreComparison{storeName, StoreDifferences(*given, session->Store())};
        }
        WriteOutputFile(FileCallPath(*html_), ReportPage(report), inputs);
        return Report(Name(), output_).Print(ReportResult(report, *html_));
    }

private:
    std::string rack_;
    std::optional<std::string> store_;
    std::optional<std::string> html_;
    std::optional<std::string> module_;
    OutputOptions output_;
};

}  // namespace

std::unique_ptr<Command> MakeReportCommand() { return std::make_unique<ReportCommand>(); }
