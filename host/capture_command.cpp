// capture: the serial hardware as the driver answers for it, written as a
// rack description that the simulated driver answers in the same way.
#include <fmt/format.h>

#include "commands.h"
#include "common_options.h"
#include "driver_placement.h"
#include "host_error.h"
#include "rack_capture.h"
#include "report.h"
#include "status_text.h"

namespace {

// Renders one capture as JSON or text. What it shows depends on two questions: whether the capture
// failed, and whether the rack went to a file.
struct CaptureResult final : CommandResult {
    // Borrowed, not owned. It must be set before a method is called, and the capture must outlive
    // this result.
    const RackCapture* capture = nullptr;
    std::optional<std::string> output;
    bool trace = false;

    std::vector<TraceEntry> Trace() const {
        std::vector<TraceEntry> entries;
        // Entries are numbered from 1, in the order in which the requests were made.
        for (std::size_t i = 0; i < capture->exchanges.size(); ++i)
            entries.push_back(DescribeExchange(i + 1, capture->exchanges[i]));
        return entries;
    }

    nlohmann::ordered_json Json() const override {
        // "output" is present in every case, as null when no file was named, so a reader of the
        // JSON need not test for the key.
        nlohmann::ordered_json fields = {{"output", output ? nlohmann::ordered_json(*output) : nullptr}};
        if (Failed(capture->status)) fields["failed"] = capture->failure;
        // The rack is embedded only when it was not written to a file; after a failure "failed"
        // takes its place.
        if (!Failed(capture->status) && !output) fields["rack"] = capture->rack;
        if (trace) fields["trace"] = EntryJson(Trace());
        return fields;
    }

    // Gives an empty text when no trace was asked for, so callers can put it in front of their own
    // text without a test.
    std::string TraceText() const { return trace ? "Trace:\n" + EntryLines(Trace()) : ""; }

    // Without --output the rack alone goes to standard output, so that it
    // can be piped (the trace then goes to standard error, apart).
    bool RackAlone() const { return !Failed(capture->status) && !output; }

    std::string Text() const override {
        // The failure itself is not told here: Run throws it after printing.
        if (Failed(capture->status)) return TraceText();
        if (!output) return capture->rack.dump(2) + "\n";
        const nlohmann::ordered_json& rack = capture->rack;
        std::size_t boardPorts = 0;
        // Adds up the ports over the boards: boards with 3, 2 and 1 ports give 6. Ports on no
        // board are counted apart, from builtInPorts.
        for (const auto& board : rack["boards"]) boardPorts += board["ports"].size();
        return TraceText() + fmt::format("Captured {} boards with {} ports and {} ports on no board into {}\n",
                                       rack["boards"].size(), boardPorts, rack["builtInPorts"].size(), *output);
    }
};

class CaptureCommand final : public Command {
public:
    CaptureCommand()
        : Command("capture", "ask the driver everything a detection reads and write it as a rack",
                  "Asks the serial driver, with read requests only, everything that a detection and a\n"
                  "settings import read: the port list, then every port and board attribute of every\n"
                  "present port. Writes the answers as a rack description that the simulated driver\n"
                  "answers in the same way: attributes that the driver did not answer are left out (or\n"
                  "null where the rack would otherwise answer them), texts are kept as answered (64\n"
                  "bytes without a terminator stay so; bytes that are not UTF-8 are given as\n"
                  "{\"bytes\": HEX}).\n"
                  "\n"
                  "With --installed-driver the driver at the module's fixed path is asked as it is;\n"
                  "otherwise RACK.json is loaded into the simulated driver, which is asked. Without\n"
                  "--output the rack goes to standard output (a text trace to standard error). When the\n"
                  "port list fails, the status is reported with exit status 1 and no file is written;\n"
                  "--output replaces its file only after a capture that succeeded.\n") {}

    // The options are bound to this object's members and written when the line is parsed, so the
    // command must live until then.
    void Declare(CommandLine& line) override {
        DeclareRack(line, session_);
        line.Value("-o,--output", output_, "RACK.json", "write the rack into this file instead of standard output");
        DeclareJson(line, outputOptions_);
        line.Flag("-t,--trace", outputOptions_.trace, "list every request of the capture with its answer, in order");
    }

    int Run() override {
        // The simulated driver has to be loaded and in place before InstalledDriver is made below,
        // because both ways of running ask the driver through it.
        if (!session_.installedDriver) {
            LoadRackIntoSimulator(session_.rack);
            PlaceSimulatedDriverAndNote();
        }
        // The lambda limits the driver's lifetime to the capture itself: it is gone before files
        // are written or results printed, and only the collected answers remain.
        const RackCapture capture = [] {
            const InstalledDriver driver;
            return CaptureRack(driver.Entry());
        }();
        // The file is written before the result is printed, so the line saying that the rack was
        // captured into it appears only once that is true.
        if (!Failed(capture.status) && output_) {
            try {
                ReplaceFileSafely(*output_, capture.rack.dump(2) + "\n", "the captured rack");
            } catch (const HostError& failed) {
                // Whatever kind of HostError the write raised, it leaves here as a file error with
                // the same text.
                throw FileError(failed.what());
            }
        }
        CaptureResult result;
        result.capture = &capture;
        result.output = output_;
        result.trace = outputOptions_.trace;
        const OutputOptions printed{outputOptions_.json, false};  // the capture's own trace is in the result
        // In JSON the trace is a field of the result, so only text output needs it sent to
        // standard error.
        if (result.RackAlone() && !printed.json) fmt::print(stderr, "{}", result.TraceText());
        // The rack alone on standard output carries no status line.
        const int exitStatus =
            Report(Name(), printed).Print(result, result.RackAlone() ? std::nullopt : std::optional<HRESULT>(capture.status));
        // Thrown after printing, so a failed capture still shows its trace or JSON first.
        if (Failed(capture.status))
            throw FailureError(fmt::format("capture: {}: {}", capture.failure, StatusText(capture.status)));
        return exitStatus;
    }

private:
    SessionOptions session_;
    // Empty means standard output. An empty file name is refused during parsing and cannot arrive
    // here.
    std::optional<std::string> output_;
    OutputOptions outputOptions_;
};

}  // namespace

std::unique_ptr<Command> MakeCaptureCommand() { return std::make_unique<CaptureCommand>(); }
