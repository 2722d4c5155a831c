// serialkiv-host: a command-line host that loads the plug-in module from
// its file, the way a hardware-configuration host does, and drives it
// against a rack of serial boards described for the simulated driver.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "command_words.h"
#include "commands.h"
#include "host_error.h"
#include "module_loader.h"
#include "safe_output.h"
#include "shown_text.h"

namespace {

constexpr const char* kProgram = "serialkiv-host";

constexpr const char* kOverview =
    "Loads the serial plug-in module from its file (serialkiv.dll under Windows,\n"
    "libserialkiv.so natively) and drives it against a rack of serial boards described in a\n"
    "JSON file for the simulated serial driver, with an in-memory store that --store keeps\n"
    "in a file between runs. The simulated driver is put at the module's fixed driver path\n"
    "(C:\\vy-rt\\system\\serial.dll in the prefix in use) when it is not there.\n"
    "\n"
    "Natively the tool runs in the user's locale (LC_ALL, LC_CTYPE, LANG), as a host process\n"
    "does: the module converts texts by it, so names that are not ASCII are published only\n"
    "under a locale that can convert them (C.UTF-8, say). Under Windows the module runs in\n"
    "the C runtime's default locale, as in a host; the command line is read as Unicode and\n"
    "messages are printed as UTF-8.\n"
    "\n"
    "'serialkiv-host COMMAND --help' describes a command and its options.";

constexpr const char* kExitStatuses =
    "Exit status, the same for every command: 0 success; 1 the module answered a failing\n"
    "status, a port question named a port that the detection did not find, or the module or\n"
    "the driver cannot be used; 2 a bad command line; 3 bad input: a rack or store file that\n"
    "cannot be read or is not valid, or a file that cannot be written or may not be (one the\n"
    "command reads, a symbolic link, a folder, a device). diff exits 0 when the two files\n"
    "are alike and 1 when they differ, as diff(1). Every failure is one line on standard error.";

// The tool's version and that of the module it would load.
std::string VersionText(const std::optional<std::string>& named) {
    const std::string module = named.value_or(DefaultModulePath());
    return fmt::format("{} {}\nmodule {}: {}", kProgram, SK_TOOL_VERSION, module, ModuleVersion(module));
}

bool IsCommand(const std::vector<std::unique_ptr<Command>>& commands, const std::string& word) {
    for (const auto& command : commands)
        if (command->Name() == word) return true;
    return false;
}

// Where the command's name is among the words: the first word naming one.
std::size_t CommandPosition(const std::vector<std::unique_ptr<Command>>& commands, const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i)
        if (IsCommand(commands, words[i])) return i;
    return words.size();
}

std::string SeeHelp(const std::string& command) {
    return command.empty() ? fmt::format("(see {} --help)", kProgram) : fmt::format("(see {} {} --help)", kProgram, command);
}

// Refuses a line before it is parsed (see CheckOptionWords), in one line
// naming the command, if any, and where its help is.
void CheckLine(const CLI::App& app, const std::vector<std::string>& words, std::size_t commandAt) {
    const std::vector<std::string> before(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(commandAt));
    try {
        CheckOptionWords(app, before);
    } catch (const HostError& refused) {
        throw UsageError(fmt::format("{} {}", refused.what(), SeeHelp({})));
    }
    if (commandAt == words.size()) return;
    const std::string& command = words[commandAt];
    const std::vector<std::string> after(words.begin() + static_cast<std::ptrdiff_t>(commandAt) + 1, words.end());
    try {
        CheckOptionWords(*app.get_subcommand(command), after);
    } catch (const HostError& refused) {
        throw UsageError(fmt::format("{}: {} {}", command, refused.what(), SeeHelp(command)));
    }
}

int Run(const std::vector<std::string>& words) {
    CLI::App app(kOverview, kProgram);
    // A path may begin with '/' under Windows too; options are GNU style only.
    app.allow_windows_style_options(false);
    app.formatter(std::make_shared<HelpFormatter>());
    app.footer(kExitStatuses);
    app.require_subcommand(0, 1);
    bool version = false;
    std::optional<std::string> versionModule;
    CommandLine top(app, false);
    top.Flag("--version", version, "print the tool's version and the module's");
    top.Value("--module", versionModule, "PATH",
              "with --version: the module file whose version to print (default: as for the commands)");
    const std::vector<std::unique_ptr<Command>> commands = AllCommands();
    for (const auto& command : commands) {
        CLI::App* part = app.add_subcommand(command->Name(), command->Summary());
        part->footer(command->Description());
        CommandLine line(*part, NamesInstalledDriver(words));
        command->Declare(line);
    }

    if (words.empty()) {
        fmt::print(stderr, "{}", app.help());
        return static_cast<int>(ExitStatus::Usage);
    }
    const std::string& first = words.front();
    if (!first.starts_with('-') && !IsCommand(commands, first))
        throw UsageError(fmt::format("unknown command '{}' {}", first, SeeHelp({})));
    const std::size_t commandAt = CommandPosition(commands, words);
    CheckLine(app, words, commandAt);
    try {
        // The parser takes the words last first.
        std::vector<std::string> reversed(words.rbegin(), words.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        fmt::print(stdout, "{}", app.help());
        return 0;
    } catch (const CLI::ParseError& error) {
        if (commandAt == words.size()) throw UsageError(fmt::format("a command is needed {}", SeeHelp({})));
        const std::string& command = words[commandAt];
        throw UsageError(fmt::format("{}: {} {}", command, ParseErrorText(*app.get_subcommand(command), error), SeeHelp(command)));
    }
    if (version) {
        fmt::print(stdout, "{}\n", VersionText(versionModule));
        return 0;
    }
    if (versionModule)
        throw UsageError(fmt::format("--module before the command goes with --version only (see {} --help)", kProgram));
    for (const auto& command : commands)
        if (app.got_subcommand(command->Name())) return command->Run();
    throw UsageError(fmt::format("a command is needed {}", SeeHelp({})));
}

int Fail(ExitStatus status, const std::string& message) {
    // Messages quote file names, keys and values from the files.
    fmt::print(stderr, "{}: {}\n", kProgram, jsontext::ShownText(message));
    return static_cast<int>(status);
}

}  // namespace

int main(int argc, char** argv) {
    const ProcessText text;
    try {
        return Run(CommandWords(argc, argv));
    } catch (const HostError& error) {
        return Fail(error.status(), error.what());
    } catch (const fileio::FileWriteError& error) {
        return Fail(ExitStatus::BadFile, error.what());
    } catch (const std::exception& error) {
        return Fail(ExitStatus::Failed, error.what());
    } catch (...) {
        return Fail(ExitStatus::Failed, "an unexpected failure ended the run");
    }
}
