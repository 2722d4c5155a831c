// The reference host's command line, parsed by CLI11: each command declares
// its arguments and options on a part of the line of its own, bound to its
// members. Options and arguments come in any order, long options as
// --name VALUE or --name=VALUE, short ones as -x VALUE or -xVALUE, short
// flags bundled (-jt), "--" ending the options. A value option given twice
// or with an empty value is refused, like an unknown option.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

class CommandLine {
public:
    // `installedDriver`: the line names --installed-driver, so the commands
    // that take a rack leave its argument out.
    CommandLine(CLI::App& command, bool installedDriver) : command_(command), installedDriver_(installedDriver) {}

    bool InstalledDriverNamed() const { return installedDriver_; }

    // A positional argument that must be given.
    void Argument(const std::string& name, std::string& value, const std::string& help);
    // One or more positional arguments, the last ones of the line.
    void Arguments(const std::string& name, std::vector<std::string>& values, const std::string& help);
    // An option with one value.
    void Value(const std::string& names, std::optional<std::string>& value, const std::string& valueName,
               const std::string& help);
    // An option with one whole number from 0 to `highest` (see ParseWholeNumber);
    // the help gives the range.
    void Number(const std::string& names, std::optional<std::uint32_t>& value, std::uint32_t highest,
                const std::string& valueName, const std::string& help);
    void Flag(const std::string& names, bool& value, const std::string& help);

private:
    CLI::App& command_;
    bool installedDriver_;
};

// The flag that stands in place of a rack.
inline constexpr char kInstalledDriverFlag[] = "--installed-driver";

// Whether the words of a command line name kInstalledDriverFlag before any
// "--" that ends the options.
bool NamesInstalledDriver(const std::vector<std::string>& words);

// Goes through the option words of `command` (the words after its name)
// before CLI11 does, and throws a usage HostError in the tool's words for an
// unknown option (naming the nearest known one), a value option given twice,
// a value option without its value (the next word is not taken for it when
// it is an option), and a flag given a value. A line that asks for help is
// left to the parser, since help wins over everything else.
void CheckOptionWords(const CLI::App& command, const std::vector<std::string>& words);

// What the parser refused, in the tool's words, for the errors that
// CheckOptionWords leaves to it: a missing argument, one too many, and a
// value that a check of the tool's own refused.
std::string ParseErrorText(const CLI::App& command, const CLI::ParseError& error);

// "a whole number from 0 to 255": what the help and the refusal say.
std::string NumberRange(unsigned long long highest);

// A whole number for an option or argument: decimal, or hexadecimal after
// 0x; throws a usage HostError naming `what` when it is not one or exceeds
// `highest`.
unsigned long long ParseWholeNumber(const std::string& text, const std::string& what, unsigned long long highest);

// Help texts in the layout of the tool: the usage line, the description,
// then the arguments and options.
class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter();
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
    std::string make_usage(const CLI::App* app, std::string name) const override;
};
