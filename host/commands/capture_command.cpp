// capture: the serial hardware as the driver answers for it, written as a
// rack description that the simulated driver answers in the same way.

#include <fmt/format.h>

#include "command_words.h"
#include "commands.h"
#include "common_options.h"
#include "driver_placement.h"
#include "host_error.h"
#include "rack_capture.h"
#include "report.h"
#include "safe_output.h"
#include "shown_text.h"
#include "status_text.h"

namespace {

nlohmann::ordered_json ReadsJson(const std::vector<CapturedRead>& reads) {
    nlohmann::ordered_json listed = nlohmann::ordered_json::array();
    for (const CapturedRead& read : reads) listed.push_back({{"port", read.port}, {"attribute", read.attribute}});
    return listed;
}

// "COM1, COM6": the ports of `reads`, each once, in their order.
std::string PortsOf(const std::vector<CapturedRead>& reads) {
    std::string ports;
    std::string last;
    for (const CapturedRead& read : reads) {
        if (read.port == last) continue;
        ports += (ports.empty() ? "" : ", ") + read.port;
        last = read.port;
    }
    return ports;
}

std::string Reads(std::size_t count) { return fmt::format("{} {}", count, count == 1 ? "read" : "reads"); }

// What the captured rack holds, and the warnings a person acting on the
// rack needs: a refused read is refused by the rack too, sets of it as
// well, and an answer that came from the order of requests is one of those
// the driver gave.
struct CaptureSummary {
    std::size_t ports = 0;
    std::size_t boards = 0;
    std::size_t boardPorts = 0;
    std::size_t builtInPorts = 0;
    std::vector<std::string> warnings;

    explicit CaptureSummary(const RackCapture& capture) {
        const nlohmann::ordered_json& rack = capture.rack;
        boards = rack["boards"].size();
        for (const auto& board : rack["boards"]) boardPorts += board["ports"].size();
        builtInPorts = rack["builtInPorts"].size();
        ports = boardPorts + builtInPorts;
        if (!capture.refused.empty())
            warnings.push_back(fmt::format(
                "the driver refused {} (on {}); the rack refuses them as well, and sets of them too, since a capture "
                "tries no set: write a value into the rack by hand where a set is to succeed",
                Reads(capture.refused.size()), PortsOf(capture.refused)));
        if (!capture.orderDependent.empty())
            warnings.push_back(fmt::format(
                "the driver answered {} (on {}) differently when asked again in another order; the rack keeps the "
                "answer it gave, in any order",
                Reads(capture.orderDependent.size()), PortsOf(capture.orderDependent)));
    }

    nlohmann::ordered_json Json(const RackCapture& capture) const {
        return {{"ports", ports},
                {"boards", boards},
                {"boardPorts", boardPorts},
                {"builtInPorts", builtInPorts},
                {"refusedReads", ReadsJson(capture.refused)},
                {"orderDependentReads", ReadsJson(capture.orderDependent)},
                {"warnings", warnings}};
    }

    std::string Text(const RackCapture& capture, const std::optional<std::string>& output) const {
        std::string text = fmt::format("Captured {} boards with {} ports and {} ports on no board {}\n", boards,
                                       boardPorts, builtInPorts, output ? "into " + *output : "to standard output");
        text += fmt::format("Reads refused: {}{}\n", capture.refused.size(),
                            capture.refused.empty() ? "" : " (on " + PortsOf(capture.refused) + ")");
        for (const std::string& warning : warnings) text += "Warning: " + warning + "\n";
        return text;
    }
};

struct CaptureResult final : CommandResult {
    const RackCapture* capture = nullptr;
    std::optional<std::string> output;
    bool trace = false;

    std::vector<TraceEntry> Trace() const {
        std::vector<TraceEntry> entries;
        for (std::size_t i = 0; i < capture->exchanges.size(); ++i)
            entries.push_back(DescribeExchange(i + 1, capture->exchanges[i]));
        return entries;
    }

    nlohmann::ordered_json Json() const override {
        nlohmann::ordered_json fields = {{"output", output ? nlohmann::ordered_json(*output) : nullptr}};
        if (Failed(capture->status)) fields["failed"] = capture->failure;
        if (!Failed(capture->status) && !output) fields["rack"] = capture->rack;
        if (!Failed(capture->status)) fields["summary"] = CaptureSummary(*capture).Json(*capture);
        if (trace) fields["trace"] = EntryJson(Trace());
        return fields;
    }

    std::string TraceText() const { return trace ? "Trace:\n" + EntryLines(Trace()) : ""; }

    // Without --output the rack alone goes to standard output, so that it
    // can be piped (the trace and the summary then go to standard error,
    // apart).
    bool RackAlone() const { return !Failed(capture->status) && !output; }

    std::string Aside() const { return TraceText() + CaptureSummary(*capture).Text(*capture, output); }

    std::string Text() const override {
        if (Failed(capture->status)) return TraceText();
        if (!output) return capture->rack.dump(2) + "\n";
        return Aside();
    }
};

class CaptureCommand final : public Command {
public:
    CaptureCommand()
        : Command("capture", "ask the driver everything a detection reads and write it as a rack",
                  "Asks the serial driver, with read requests only, everything that a detection and a\n"
                  "settings import read: the port list, then every port and board attribute of every\n"
                  "present port, twice (the second time in the reverse order). Writes the answers as a\n"
                  "rack description that the simulated driver answers in the same way: a read that the\n"
                  "driver refused is null, which the rack refuses to read and to set (write a value in\n"
                  "by hand where a set is to succeed); texts are kept as answered (64 bytes without a\n"
                  "terminator stay so; bytes that are not UTF-8 are given as {\"bytes\": HEX}). An\n"
                  "answer that changed between the two rounds keeps the one given and is warned of.\n"
                  "\n"
                  "With --installed-driver the driver at the module's fixed path is asked as it is;\n"
                  "otherwise RACK.json is loaded into the simulated driver, which is asked. Without\n"
                  "--output the rack goes to standard output (a text trace and the summary to standard\n"
                  "error). When the port list fails, the status is reported with exit status 1 and no\n"
                  "file is written; --output replaces its file only after a capture that succeeded.\n") {}

    void Declare(CommandLine& line) override {
        DeclareRack(line, session_);
        line.Value("-o,--output", output_, "RACK.json", "write the rack into this file instead of standard output");
        DeclareJson(line, outputOptions_);
        line.Flag("-t,--trace", outputOptions_.trace, "list every request of the capture with its answer, in order");
    }

    int Run() override {
        // What the driver answers from may not be written over with its capture.
        const std::vector<std::string> inputs = session_.installedDriver
                                                    ? std::vector<std::string>{InstalledDriverPath(), InstalledRackPath()}
                                                    : std::vector<std::string>{FileCallPath(session_.rack)};
        if (output_) fileio::CheckOutputFile(FileCallPath(*output_), inputs);
        if (!session_.installedDriver) {
            LoadRackIntoSimulator(FileCallPath(session_.rack));
            PlaceSimulatedDriverAndNote();
        } else {
            NoteInstalledDriver();
        }
        const RackCapture capture = CaptureInstalledDriver();
        if (!Failed(capture.status) && output_) WriteOutputFile(FileCallPath(*output_), capture.rack.dump(2) + "\n", inputs);
        CaptureResult result;
        result.capture = &capture;
        result.output = output_;
        result.trace = outputOptions_.trace;
        const OutputOptions printed{outputOptions_.json, false};  // the capture's own trace is in the result
        if (result.RackAlone() && !printed.json) fmt::print(stderr, "{}", jsontext::ShownLines(result.Aside()));
        // The rack alone on standard output carries no status line.
        const int exitStatus =
            Report(Name(), printed).Print(result, result.RackAlone() ? std::nullopt : std::optional<HRESULT>(capture.status));
        if (Failed(capture.status))
            throw FailureError(fmt::format("capture: {}: {}", capture.failure, StatusText(capture.status)));
        return exitStatus;
    }

private:
    SessionOptions session_;
    std::optional<std::string> output_;
    OutputOptions outputOptions_;
};

}  // namespace

std::unique_ptr<Command> MakeCaptureCommand() { return std::make_unique<CaptureCommand>(); }
