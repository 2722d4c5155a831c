// serialkiv-host: a command-line host that loads the plug-in module from
// its file, the way a hardware-configuration host does, and drives it
// against a rack of serial boards described for the simulated driver.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "commands.h"
#include "host_error.h"
#include "module_loader.h"

namespace {

constexpr const char* kProgram = "serialkiv-host";

constexpr const char* kOverview =
    "Loads the serial plug-in module from its file (serialkiv.dll under Windows,\n"
    "libserialkiv.so natively) and drives it against a rack of serial boards described in a\n"
    "JSON file for the simulated serial driver, with an in-memory store that --store keeps\n"
    "in a file between runs. The simulated driver is put at the module's fixed driver path\n"
    "(C:\\vy-rt\\system\\serial.dll in the prefix in use) when it is not there.\n"
    "\n"
    "'serialkiv-host COMMAND --help' describes a command and its options.";

constexpr const char* kExitStatuses =
    "Exit status: 0 success; 1 the module answered a failing status, or the module or the\n"
    "driver cannot be used; 2 a bad command line; 3 a rack or store file that cannot be read,\n"
    "is not valid or cannot be saved. Every failure is one line on standard error.";

// The tool's version and that of the module it would load.
std::string VersionText(const std::optional<std::string>& named) {
    // Also printed in the result, so the reader sees which file was asked for its version when
    // none was named.
    const std::string module = named.value_or(DefaultModulePath());
    return fmt::format("{} {}\nmodule {}: {}", kProgram, SK_TOOL_VERSION, module, ModuleVersion(module));
}

bool IsCommand(const std::vector<std::unique_ptr<Command>>& commands, const std::string& word) {
    for (const auto& command : commands)
        if (command->Name() == word) return true;
    return false;
}

// The command that a failed line was meant for: the first word naming one.
std::string CommandOf(const std::vector<std::unique_ptr<Command>>& commands, int argc, char** argv) {
    // Starts at 1 to pass over the program's own path. Words that name no command, such as options
    // in front of it, are skipped.
    for (int i = 1; i < argc; ++i)
        if (IsCommand(commands, argv[i])) return argv[i];
    // Empty tells Run to point at the program's general help and not at that of a command.
    return {};
}

// Declares the options of all commands, parses the line once and runs the command it names. The
// return value is the exit status; a bad command line leaves as a UsageError, which main turns
// into a message.
int Run(int argc, char** argv) {
    CLI::App app(kOverview, kProgram);
    app.formatter(std::make_shared<HelpFormatter>());
    app.footer(kExitStatuses);
    // No command is allowed at this point because --version works without one; two are refused.
    // Run itself reports a missing command at its end.
    app.require_subcommand(0, 1);
    bool version = false;
    // Stays unset unless --module comes before the command, which the check after parsing relies
    // on.
    std::optional<std::string> versionModule;
    CommandLine top(app, false);
    top.Flag("--version", version, "print the tool's version and the module's");
    top.Value("--module", versionModule, "PATH",
              "with --version: the module file whose version to print (default: as for the commands)");
    // Owns the commands to the end of Run: they are declared first, then matched by name after
    // parsing, and the chosen one is run.
    const std::vector<std::unique_ptr<Command>> commands = AllCommands();
    for (const auto& command : commands) {
        CLI::App* part = app.add_subcommand(command->Name(), command->Summary());
        part->footer(command->Description());
        // Looks at the raw words, since the options have to be declared before the parser has read
        // anything.
        CommandLine line(*part, NamesInstalledDriver(argc, argv));
        command->Declare(line);
    }

    // A call without any words shows the help on standard error and counts as a usage error,
    // unlike --help, which prints to standard output and returns 0.
    if (argc < 2) {
        fmt::print(stderr, "{}", app.help());
        return static_cast<int>(ExitStatus::Usage);
    }
    const std::string first = argv[1];
    // Checked before parsing, so that a mistyped command gets this message and not the parser's.
    // "serialkiv-host foo" gives "unknown command 'foo' (see serialkiv-host --help)". Words with a
    // leading dash are left to the parser.
    if (first[0] != '-' && !IsCommand(commands, first))
        throw UsageError(fmt::format("unknown command '{}' (see {} --help)", first, kProgram));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        fmt::print(stdout, "{}", app.help());
        return 0;
    } catch (const CLI::ParseError& error) {
        // Parsing failed, so the command is looked up in the raw words, to name it in the message
        // and point at its own help.
        const std::string command = CommandOf(commands, argc, argv);
        if (command.empty()) throw UsageError(fmt::format("{} (see {} --help)", error.what(), kProgram));
        throw UsageError(fmt::format("{}: {} (see {} {} --help)", command, error.what(), kProgram, command));
    }
    // Tested before the commands, so --version wins even when a command follows it.
    if (version) {
        fmt::print(stdout, "{}\n", VersionText(versionModule));
        return 0;
    }
    // Reached without --version, where this option would have no effect; refusing it keeps the
    // user from believing that the command used that module.
    if (versionModule)
        throw UsageError(fmt::format("--module before the command goes with --version only (see {} --help)", kProgram));
    // At most one command can match, as the parser was told to accept no more than one.
    for (const auto& command : commands)
        if (app.got_subcommand(command->Name())) return command->Run();
    throw UsageError(fmt::format("a command is needed (see {} --help)", kProgram));
}

// Prefixes the message with the program's name and hands the exit status back, so that main can
// report and return in one statement.
int Fail(ExitStatus status, const std::string& message) {
    fmt::print(stderr, "{}: {}\n", kProgram, message);
    return static_cast<int>(status);
}

}  // namespace

int main(int argc, char** argv) {
    // HostError is caught first because it brings its own exit status; other exceptions end as
    // ExitStatus::Failed. The last handler takes whatever is not a std::exception, so nothing
    // thrown by Run leaves main.
    try {
        return Run(argc, argv);
    } catch (const HostError& error) {
        return Fail(error.status(), error.what());
    } catch (const std::exception& error) {
        return Fail(ExitStatus::Failed, error.what());
    } catch (...) {
        return Fail(ExitStatus::Failed, "an unexpected failure ended the run");
    }
}
