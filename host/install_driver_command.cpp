// install-driver: the simulated driver at the fixed path, answering for a
// rack on its own in any program that loads it.
#include "commands.h"
#include "driver_placement.h"
#include "report.h"

namespace {

int RunInstallDriver(const ParsedCommandLine& line) {
    Report report = StartReport(line, "install-driver");
    report.data["rack"] = line.arguments[0];
    const std::vector<std::string> done = InstallSimulatedDriver(line.arguments[0]);
    report.data["done"] = done;
    report.data["driver"] = InstalledDriverPath();
    for (const std::string& step : done) report.text += step + "\n";
    AddStatus(report, 0);
    report.text += StatusLine(0);
    PrintReport(report);
    return 0;
}

}  // namespace

Command InstallDriverCommand() {
    return {{"install-driver", "RACK.json", "put the simulated driver in place, answering for RACK.json on its own",
             "Puts the simulated serial driver at the module's fixed path (C:\\vy-rt\\system\\serial.dll\n"
             "in the prefix in use), the simulated hardware library beside it, and RACK.json beside\n"
             "it as serial-rack.json: from then on the driver answers for that rack in any program\n"
             "that loads it without handing it a rack of its own, and the other commands can use\n"
             "it with --installed-driver. A driver there that is not the simulated one is left\n"
             "alone and the command fails, naming the file. RACK.json is checked first: a bad rack\n"
             "places nothing.\n",
             {kJsonOption}, 1, 1},
            RunInstallDriver};
}
