// import: a port's advanced settings, chosen as small indexes, translated
// by the module and written into the driver.
#include "commands.h"
#include "host_session.h"
#include "report.h"

namespace {

const OptionSyntax kForceFifoOption = {"force-fifo", 0, "N", "the ForceFifoEnable value, 0 to 255 (default 0)"};
const OptionSyntax kTxFifoOption = {"tx-fifo", 0, "INDEX", "the transmit FIFO level index, 0 to 3 (default 4: none)"};
const OptionSyntax kRxFifoOption = {"rx-fifo", 0, "INDEX", "the receive FIFO level index, 0 to 3 (default 4: none)"};
const OptionSyntax kModeOption = {"mode", 0, "INDEX", "the transceiver mode index, 0 to 3 (default 4: none)"};

constexpr U32 kNoIndex = 4;

U32 IndexOption(const ParsedCommandLine& line, const OptionSyntax& option) {
    const std::optional<std::string> text = line.Value(option.name);
    if (!text) return kNoIndex;
    return static_cast<U32>(ParseWholeNumber(*text, std::string("import: --") + option.name, 0xFFFFFFFFu));
}

int RunImport(const ParsedCommandLine& line) {
    const std::string& port = line.arguments[1];
    const std::optional<std::string> forceText = line.Value(kForceFifoOption.name);
    const auto forceFifo = static_cast<std::uint8_t>(forceText ? ParseWholeNumber(*forceText, "import: --force-fifo", 255) : 0);
    const U32 txIndex = IndexOption(line, kTxFifoOption);
    const U32 rxIndex = IndexOption(line, kRxFifoOption);
    const U32 modeIndex = IndexOption(line, kModeOption);

    HostSession session(FilesOf(line));
    Report report = StartReport(line, "import");
    report.data["port"] = port;
    report.data["arguments"] = {{"forceFifo", forceFifo}, {"txIndex", txIndex}, {"rxIndex", rxIndex}, {"modeIndex", modeIndex}};
    const HRESULT status = session.Module().importAdvancedSettings(0, port.c_str(), forceFifo, txIndex, rxIndex, modeIndex);

    report.text = "SerialKiv_ImportAdvancedSettings(" + port + ", forceFifo " + std::to_string(forceFifo) + ", tx " +
                  std::to_string(txIndex) + ", rx " + std::to_string(rxIndex) + ", mode " + std::to_string(modeIndex) + ")\n";
    AddDriverRequests(report);
    Finish(report, session, "SerialKiv_ImportAdvancedSettings", status);
    return 0;
}

}  // namespace

Command ImportCommand() {
    return {{"import", "(RACK.json | --installed-driver) PORT", "import a port's advanced settings (SerialKiv_ImportAdvancedSettings)",
             "Loads RACK.json into the simulated serial driver and calls SerialKiv_ImportAdvancedSettings\n"
             "for PORT (COM3, say) with the chosen indexes, then shows the driver requests it sent.\n"
             "The module reads the port's UART type and standard from the driver and writes the FIFO\n"
             "levels and the transceiver mode they call for; an index above 3 leaves that setting\n"
             "alone. No store is involved.\n",
             {kForceFifoOption, kTxFifoOption, kRxFifoOption, kModeOption, kJsonOption, kInstalledDriverOption,
              kModuleOption},
             2, 2},
            RunImport};
}
