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
#include "rack_report.h"
#include "safe_output.h"
#include "serialkiv/identifiers.h"
#include "simulator_log.h"
#include "status_text.h"
#include "store_comparison.h"
#include "store_file.h"
#include "store_tree.h"

namespace {

simserial::Rack ReadRack(const std::string& path) {
    try {
        return simserial::ReadRackFile(FileCallPath(path));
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
        ReportPort port{PortNameOf(object), {}};
        if (const auto found = answers.find(port.name); found != answers.end()) port.answers = found->second;
        ports.push_back(std::move(port));
    }
    return ports;
}

void AddHardware(RackReport& report, const StoreTree& tree, const DetectionAnswers& answers) {
    for (const TreeBoard& board : tree.boards)
        report.boards.push_back({TextValue(board.object, PropBoardName), TextValue(board.object, PropBoardIdentity),
                                 PortsOf(board.ports, answers)});
    report.portsOnNoBoard = PortsOf(tree.portsOnNoBoard, answers);
    report.outcome.boardObjects = tree.boards.size();
    for (const TreeBoard& board : tree.boards) report.outcome.portObjects += board.ports.size();
    report.outcome.portObjects += tree.portsOnNoBoard.size();
}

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
                  "A detection that fails is reported in the page like one that succeeds.\n") {}

    void Declare(CommandLine& line) override {
        line.Argument("RACK.json", rack_, "the rack description to report on");
        line.Value("-s,--store", store_, "STORE", "compare this store file with what the detection writes");
        line.Value("--html", html_, "FILE", "write the page into this file (needed)");
        DeclareModule(line, module_);
    }

    int Run() override {
        if (!html_) throw UsageError("report: --html FILE is needed (see serialkiv-host report --help)");
        std::vector<std::string> inputs{FileCallPath(rack_), FileCallPath(module_.value_or(DefaultModulePath()))};
        if (store_) inputs.push_back(FileCallPath(*store_));
        fileio::CheckOutputFile(FileCallPath(*html_), inputs);
        const simserial::Rack rack = ReadRack(rack_);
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
        const StoreTree tree = ReadStoreTree(session->Store(), session->Parent(), ModuleBoardLookup(session->Module()));
        AddHardware(report, tree, AnswersOf(simulator_log::Exchanges(0), rack));
        if (given) {
            const std::string storeName = FileNameOf(*store_);
            if (!SharesHardware(*given, session->Store()))
                throw FileError(fmt::format("{}: the store is of another rack: none of its boards or ports is one of {}", *store_,
                                           report.rackName));
            report.store = StoreComparison{storeName, StoreDifferences(*given, session->Store())};
        }
        WriteOutputFile(FileCallPath(*html_), ReportPage(report), inputs);
        fmt::print("Report of {} boards and {} ports written to {}\n", report.outcome.boardObjects,
                   report.outcome.portObjects, *html_);
        return 0;
    }

private:
    std::string rack_;
    std::optional<std::string> store_;
    std::optional<std::string> html_;
    std::optional<std::string> module_;
};

}  // namespace

std::unique_ptr<Command> MakeReportCommand() { return std::make_unique<ReportCommand>(); }
