// GNU-style command lines: long options as --name VALUE or --name=VALUE,
// short ones as -x VALUE or -xVALUE, short flags bundled (-jt), "--" ending
// the options; options and arguments in any order.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct OptionSyntax {
    const char* name;       // the long name, without the dashes
    char shortName;         // 0 when the option has none
    const char* valueName;  // null for a flag that takes no value
    const char* help;
};

struct CommandSyntax {
    const char* name;
    const char* arguments;    // the positional arguments, as the usage line shows them
    const char* summary;      // one line for the overview
    std::string description;  // the body of the command's --help
    std::vector<OptionSyntax> options;
    std::size_t fewestArguments;
    std::size_t mostArguments;  // kAnyNumber for no limit
};

inline constexpr std::size_t kAnyNumber = static_cast<std::size_t>(-1);

class ParsedCommandLine {
public:
    std::vector<std::string> arguments;  // the positional ones, in order
    bool helpAsked = false;

    bool Flag(const std::string& name) const { return flags_.count(name) != 0; }
    // The value given last, or none.
    std::optional<std::string> Value(const std::string& name) const;

    void SetFlag(const std::string& name) { flags_.insert(name); }
    void SetValue(const std::string& name, const std::string& value) { values_[name] = value; }

private:
    std::set<std::string> flags_;
    std::map<std::string, std::string> values_;
};

// The flag that names no rack: the driver installed at the fixed path is
// used as it is. A command that offers it takes its rack as its first
// argument otherwise; with the flag that argument is not given, and
// `arguments` holds an empty text in its place.
inline constexpr char kInstalledDriverFlag[] = "installed-driver";

// Throws a usage HostError naming the command and what is wrong. With
// --help among the arguments, nothing else is checked.
ParsedCommandLine ParseCommandLine(const CommandSyntax& command, const std::vector<std::string>& words);

// The command's --help text.
std::string CommandHelp(const CommandSyntax& command);

// A whole number for an option or argument: decimal, or hexadecimal after
// 0x; throws a usage HostError naming `what` when it is not one or exceeds
// `highest`.
unsigned long long ParseWholeNumber(const std::string& text, const std::string& what, unsigned long long highest);
