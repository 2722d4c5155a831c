// serialkiv-host: a command-line host that loads the plug-in module from
// its file, the way a hardware-configuration host does, and drives it
// against a rack of serial boards described for the simulated driver.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "host_error.h"

namespace {

std::vector<Command> AllCommands() {
    return {DetectCommand(),      ApplyCommand(),         ImportCommand(),        FindBoardCommand(),
            PortInfoCommand(),    ComparePortsCommand(),  CompareBoardsCommand(), DescribeCommand(),
            InstallDriverCommand(), CaptureCommand()};
}

std::string Overview(const std::vector<Command>& commands) {
    std::string text =
        "Usage: serialkiv-host COMMAND [ARGUMENT]... [OPTION]...\n"
        "\n"
        "Loads the serial plug-in module from its file (serialkiv.dll under Windows,\n"
        "libserialkiv.so natively) and drives it against a rack of serial boards described in a\n"
        "JSON file for the simulated serial driver, with an in-memory store that --store keeps\n"
        "in a file between runs. The simulated driver is put at the module's fixed driver path\n"
        "(C:\\vy-rt\\system\\serial.dll in the prefix in use) when it is not there; with\n"
        "--installed-driver, whatever driver is there is used as it is, without a rack.\n"
        "\n"
        "Commands:\n";
    std::size_t width = 0;
    for (const Command& command : commands)
        width = std::max(width, std::string(command.syntax.name).size() + 1 + std::string(command.syntax.arguments).size());
    for (const Command& command : commands) {
        const std::string usage = std::string(command.syntax.name) + " " + command.syntax.arguments;
        text += "  " + usage + std::string(width - usage.size() + 2, ' ') + command.syntax.summary + "\n";
    }
    text +=
        "\n"
        "'serialkiv-host COMMAND --help' describes a command and its options.\n"
        "\n"
        "Exit status: 0 success; 1 the module answered a failing status, or the module or the\n"
        "driver cannot be used; 2 a bad command line; 3 a rack or store file that cannot be read,\n"
        "is not valid or cannot be saved. Every failure is one line on standard error.\n";
    return text;
}

int Fail(ExitStatus status, const std::string& message) {
    std::fprintf(stderr, "serialkiv-host: %s\n", message.c_str());
    return static_cast<int>(status);
}

int Run(const std::vector<std::string>& words) {
    const std::vector<Command> commands = AllCommands();
    if (words.empty()) {
        std::fputs(Overview(commands).c_str(), stderr);
        return static_cast<int>(ExitStatus::Usage);
    }
    if (words[0] == "--help" || words[0] == "-h") {
        std::fputs(Overview(commands).c_str(), stdout);
        return 0;
    }
    for (const Command& command : commands) {
        if (words[0] != command.syntax.name) continue;
        const ParsedCommandLine line = ParseCommandLine(command.syntax, {words.begin() + 1, words.end()});
        if (line.helpAsked) {
            std::fputs(CommandHelp(command.syntax).c_str(), stdout);
            return 0;
        }
        return command.run(line);
    }
    throw UsageError("unknown command '" + words[0] + "' (see serialkiv-host --help)");
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const HostError& error) {
        return Fail(error.status(), error.what());
    } catch (const std::exception& error) {
        return Fail(ExitStatus::Failed, error.what());
    } catch (...) {
        return Fail(ExitStatus::Failed, "an unexpected failure ended the run");
    }
}
