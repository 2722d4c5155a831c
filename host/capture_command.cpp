// capture: the serial hardware as the driver answers for it, written as a
// rack description that the simulated driver answers in the same way.
#include <cstdio>

#include "commands.h"
#include "driver_placement.h"
#include "host_error.h"
#include "rack_capture.h"
#include "report.h"
#include "simserial_client.h"
#include "status_text.h"

namespace {

const OptionSyntax kOutputOption = {"output", 'o', "RACK.json",
                                    "write the rack into RACK.json (replaced only when the capture succeeds)"};

// The simulated driver, answering for the rack of the command line, unless
// the installed driver is to be asked.
void PrepareDriver(const ParsedCommandLine& line) {
    if (InstalledDriverChosen(line)) return;
    try {
        simserial::LoadRackFile(line.arguments.at(0));
    } catch (const simserial::RackRefused& refused) {
        throw FileError(refused.what());
    }
    const DriverPlacement driver = PlaceSimulatedDriver();
    if (!driver.note.empty()) std::fprintf(stderr, "serialkiv-host: %s\n", driver.note.c_str());
}

std::string Summary(const nlohmann::ordered_json& rack) {
    std::size_t boardPorts = 0;
    for (const auto& board : rack["boards"]) boardPorts += board["ports"].size();
    return std::to_string(boardPorts + rack["builtInPorts"].size()) + " ports: " + std::to_string(rack["boards"].size()) +
           " boards with " + std::to_string(boardPorts) + " ports, " + std::to_string(rack["builtInPorts"].size()) +
           " ports on no board";
}

int RunCapture(const ParsedCommandLine& line) {
    PrepareDriver(line);
    Report report = StartReport(line, "capture");
    const std::optional<std::string> output = line.Value(kOutputOption.name);
    const RackCapture capture = [] {
        const InstalledDriver driver;
        return CaptureRack(driver.Entry());
    }();
    AddStatus(report, capture.status);
    std::vector<TraceEntry> trace;
    for (std::size_t i = 0; i < capture.exchanges.size(); ++i) trace.push_back(DescribeExchange(i + 1, capture.exchanges[i]));
    if (report.trace) report.data["trace"] = EntryJson(trace);
    const std::string traceText = report.trace ? "Trace:\n" + EntryLines(trace) : "";

    if (Failed(capture.status)) {
        report.data["failed"] = capture.failure;
        report.text = traceText + StatusLine(capture.status);
        PrintReport(report);
        throw FailureError("capture: " + capture.failure + ": " + StatusText(capture.status));
    }
    const std::string rackText = capture.rack.dump(2) + "\n";
    if (output) {
        try {
            ReplaceFile(*output, rackText, "the captured rack");
        } catch (const HostError& failed) {
            throw FileError(failed.what());
        }
        report.data["output"] = *output;
        report.text = traceText + "Captured " + Summary(capture.rack) + " into " + *output + "\n" +
                      StatusLine(capture.status);
    } else {
        // The rack alone on standard output, so that it can be piped.
        report.data["rack"] = capture.rack;
        std::fputs(traceText.c_str(), stderr);
        report.text = rackText;
    }
    PrintReport(report);
    return 0;
}

}  // namespace

Command CaptureCommand() {
    return {{"capture", "RACK.json | --installed-driver", "ask the driver everything a detection reads; write it as a rack",
             "Asks the serial driver, with read requests only, everything that a detection and a\n"
             "settings import read: the port list, then every port and board attribute of every\n"
             "present port. Writes the answers as a rack description that the simulated driver\n"
             "answers in the same way: attributes that the driver did not answer are left out (or\n"
             "null, where the rack would otherwise answer them), texts are kept as answered (64\n"
             "bytes without a terminator stay so; bytes that are not UTF-8 are given as\n"
             "{\"bytes\": HEX}).\n"
             "\n"
             "With --installed-driver the driver at the module's fixed path is asked, as it is;\n"
             "otherwise RACK.json is loaded into the simulated driver, which is asked instead.\n"
             "Without --output the rack goes to standard output (the trace, when asked, to standard\n"
             "error). When the port list fails, the status is reported, exit status 1, and no file\n"
             "is written.\n",
             {kInstalledDriverOption, kOutputOption, kJsonOption, kTraceOption}, 1, 1},
            RunCapture};
}
