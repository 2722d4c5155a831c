// import: a port's advanced settings, chosen as small indexes, translated
// by the module and written into the driver.
#include <fmt/format.h>

#include "commands.h"
#include "common_options.h"
#include "simulator_log.h"
#include "report.h"

namespace {

// The first value above the valid indexes 0 to 3, which leaves the setting alone. It stands for an
// option that was not given.
constexpr std::uint32_t kNoIndex = 4;

// Keeps the arguments as they were passed to the module, defaults included, so the output shows
// the actual call and not just what was typed.
struct ImportResult final : CommandResult {
    std::string port;
    std::uint8_t forceFifo = 0;
    U32 txIndex = kNoIndex;
    U32 rxIndex = kNoIndex;
    U32 modeIndex = kNoIndex;
    std::vector<TraceEntry> requests;

    nlohmann::ordered_json Json() const override {
        return {{"port", port},
                {"arguments", {{"forceFifo", forceFifo}, {"txIndex", txIndex}, {"rxIndex", rxIndex}, {"modeIndex", modeIndex}}},
                {"driverRequests", EntryJson(requests)}};
    }

    std::string Text() const override {
        return fmt::format("SerialKiv_ImportAdvancedSettings({}, forceFifo {}, tx {}, rx {}, mode {})\n", port, forceFifo,
                           txIndex, rxIndex, modeIndex) +
               RequestsText(requests);
    }
};

class ImportCommand final : public Command {
public:
    ImportCommand()
        : Command("import", "import a port's advanced settings (SerialKiv_ImportAdvancedSettings)",
                  "Loads RACK.json into the simulated serial driver and calls SerialKiv_ImportAdvancedSettings\n"
                  "for PORT (COM3, say) with the chosen indexes, then shows the driver requests it sent.\n"
                  "The module reads the port's UART type and standard from the driver and writes the FIFO\n"
                  "levels and the transceiver mode they call for; an index above 3 leaves that setting\n"
                  "alone. No store is involved.\n") {}

    // PORT must be declared after the rack to be the second positional argument. There is no
    // --store, so the session's store stays in memory, with no lock and no file to save.
    void Declare(CommandLine& line) override {
        DeclareRack(line, session_);
        line.Argument("PORT", port_, "the port, COM3 say");
        // The limit of 255 is what makes the narrowing to one byte in Run lose nothing.
        line.Number("--force-fifo", forceFifo_, 255, "N", "the ForceFifoEnable value (default 0)");
        // The whole 32-bit range is accepted, not just 0 to 3, so that a higher index can be
        // passed to the module as it is.
        line.Number("--tx-fifo", txIndex_, 0xFFFFFFFFu, "INDEX",
                    "the transmit FIFO level index, 0 to 3; higher leaves it alone (default 4)");
        line.Number("--rx-fifo", rxIndex_, 0xFFFFFFFFu, "INDEX",
                    "the receive FIFO level index, 0 to 3; higher leaves it alone (default 4)");
        line.Number("--mode", modeIndex_, 0xFFFFFFFFu, "INDEX",
                    "the transceiver mode index, 0 to 3; higher leaves it alone (default 4)");
        DeclareJson(line, output_);
        DeclareModule(line, session_.module);
    }

    int Run() override {
        // Builds a full session even though the command uses no store of its own, because the
        // session is what prepares the driver and loads the module. No detection is run first.
        HostSession session(session_.Files());
        ImportResult result;
        result.port = port_;
        result.forceFifo = static_cast<std::uint8_t>(forceFifo_.value_or(0));
        // An absent option must not become 0, which is a real index: without --tx-fifo the module
        // gets 4, with "--tx-fifo 0" it gets 0. For forceFifo, by contrast, 0 is the default.
        result.txIndex = txIndex_.value_or(kNoIndex);
        result.rxIndex = rxIndex_.value_or(kNoIndex);
        result.modeIndex = modeIndex_.value_or(kNoIndex);
        const HRESULT status = session.Module().importAdvancedSettings(0, port_.c_str(), result.forceFifo, result.txIndex,
                                                                       result.rxIndex, result.modeIndex);
        // Collected right after the call and before the status is judged, so the requests sent by
        // a failing import are in the result too.
        result.requests = simulator_log::Entries();
        return Report(Name(), output_).Finish(session, result, "SerialKiv_ImportAdvancedSettings", status);
    }

private:
    SessionOptions session_;
    OutputOptions output_;
    std::string port_;
    // Optional, so that Run can tell an option that was left out from one given as 0.
    std::optional<std::uint32_t> forceFifo_, txIndex_, rxIndex_, modeIndex_;
};

}  // namespace

std::unique_ptr<Command> MakeImportCommand() { return std::make_unique<ImportCommand>(); }
