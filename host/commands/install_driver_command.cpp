// install-driver: the simulated driver at the fixed path, answering for a
// rack on its own in any program that loads it.
#include "command_words.h"
#include "commands.h"
#include "common_options.h"
#include "driver_placement.h"
#include "report.h"

namespace {

struct InstallResult final : CommandResult {
    std::string rack;
    std::string driver;
    std::vector<std::string> done;

    nlohmann::ordered_json Json() const override { return {{"rack", rack}, {"driver", driver}, {"done", done}}; }

    std::string Text() const override {
        std::string text;
        for (const std::string& step : done) text += step + "\n";
        return text;
    }
};

class InstallDriverCommand final : public Command {
public:
    InstallDriverCommand()
        : Command("install-driver", "put the simulated driver in place, answering for RACK.json on its own",
                  "Puts the simulated serial driver at the module's fixed path (C:\\vy-rt\\system\\serial.dll\n"
                  "in the prefix in use), the simulated hardware library beside it, and RACK.json beside it\n"
                  "as serial-rack.json: from then on the driver answers for that rack in any program that\n"
                  "loads it without handing it a rack of its own, and the other commands can use it with\n"
                  "--installed-driver. A driver there that is not the simulated one is left alone and the\n"
                  "command fails, naming the file. RACK.json is checked first: a bad rack places nothing.\n") {}

    void Declare(CommandLine& line) override {
        line.Argument("RACK.json", rack_, "the rack description that the installed driver is to answer for");
        DeclareJson(line, output_);
    }

    int Run() override {
        InstallResult result;
        result.rack = rack_;
        result.done = InstallSimulatedDriver(FileCallPath(rack_));
        result.driver = InstalledDriverPath();
        return Report(Name(), output_).Print(result);
    }

private:
    std::string rack_;
    OutputOptions output_;
};

}  // namespace

std::unique_ptr<Command> MakeInstallDriverCommand() { return std::make_unique<InstallDriverCommand>(); }
