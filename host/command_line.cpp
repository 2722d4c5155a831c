/*
 * Puts one set of rules over CLI11 for the host's commands: values may not be empty, an option
 * that takes a value may be given once, and numbers share one syntax. The declaring methods bind
 * options to variables of the caller, which are filled during parsing and so must outlive it.
 * Numbers arrive as text and go through ParseWholeNumber, which commands also call for their own
 * arguments. NamesInstalledDriver reads the raw words without the parser. HelpFormatter lays out
 * the overview and each command's help differently.
 */
#include "command_line.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fmt/format.h>

#include "host_error.h"

namespace {

// An empty word is no file, port or value; refusing it here keeps it from
// reaching a command as if it were one.
const CLI::Validator kNotEmpty(
    [](const std::string& value) { return value.empty() ? std::string("an empty value is not allowed") : std::string(); }, "",
    "not empty");

}  // namespace

void CommandLine::Argument(const std::string& name, std::string& value, const std::string& help) {
    command_.add_option(name, value, help)->required()->type_name("")->check(kNotEmpty);
}

void CommandLine::Arguments(const std::string& name, std::vector<std::string>& values, const std::string& help) {
    command_.add_option(name, values, help)->required()->type_name("")->check(kNotEmpty);
}

void CommandLine::Value(const std::string& names, std::optional<std::string>& value, const std::string& valueName,
                        const std::string& help) {
    // The Throw policy makes a repeated option an error instead of letting one value silently win.
    command_.add_option(names, value, help)
        ->type_name(valueName)
        ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
        ->check(kNotEmpty);
}

void CommandLine::Number(const std::string& names, std::optional<std::uint32_t>& value, std::uint32_t highest,
                         const std::string& valueName, const std::string& help) {
    // The message names the command and the option, known once it is made.
    auto what = std::make_shared<std::string>();
    // Taken as a string so that ParseWholeNumber, not the library, decides what a number is. The
    // callback runs after this function has returned, which is why it shares ownership of `what`;
    // `value` is held by reference.
    CLI::Option* option = command_.add_option_function<std::string>(
        names,
        [&value, what, highest](const std::string& text) {
            value = static_cast<std::uint32_t>(ParseWholeNumber(text, *what, highest));
        },
        help);
    *what = fmt::format("{}: {}", command_.get_name(), option->get_name());
    option->type_name(valueName)->multi_option_policy(CLI::MultiOptionPolicy::Throw)->check(kNotEmpty);
}

void CommandLine::Flag(const std::string& names, bool& value, const std::string& help) {
    // Refuses forms such as --name=false, so a flag is either given or not.
    command_.add_flag(names, value, help)->disable_flag_override();
}

bool NamesInstalledDriver(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Words after "--" are arguments, even if they look like the flag.
        if (word == "--") return false;
        if (word == kInstalledDriverFlag) return true;
    }
    return false;
}

unsigned long long ParseWholeNumber(const std::string& text, const std::string& what, unsigned long long highest) {
    // More than two characters are needed: a bare 0x counts as decimal and is refused because of
    // its x.
    const bool hexadecimal = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hexadecimal ? text.substr(2) : text;
    const auto complain = [&] {
        return UsageError(fmt::format("{}: expected a whole number from 0 to {}, got '{}'", what, highest, text));
    };
    // Checked before strtoull, which would skip leading blanks and accept a sign, turning -1 into
    // a huge value.
    if (digits.empty() || digits.find_first_not_of(hexadecimal ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
        throw complain();
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // spoil a good number.
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hexadecimal ? 16 : 10);
    if (errno == ERANGE || value > highest) throw complain();
    return value;
}

HelpFormatter::HelpFormatter() {
    label("Subcommands", "Commands");
    label("Positionals", "Arguments");
    label("REQUIRED", "");
}

// A command's long description is kept as its footer, since its
// description is the one line that the overview lists.
std::string HelpFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const {
    // No parent means the program itself, whose help lists the commands.
    if (app->get_parent() == nullptr)
        return make_usage(app, name) + "\n" + make_description(app) + make_subcommands(app, mode) + "\n" + make_footer(app);
    return make_usage(app, name) + "\n" + app->get_footer() + make_positionals(app) + make_groups(app, mode);
}

std::string HelpFormatter::make_usage(const CLI::App* app, std::string name) const {
    std::string usage = "Usage: " + name;
    if (app->get_parent() == nullptr) return usage + " COMMAND [ARGUMENT]... [OPTION]...\n";
    for (const CLI::Option* positional : app->get_options([](const CLI::Option* option) { return option->get_positional(); }))
        usage += " " + positional->get_name() + (positional->get_items_expected_max() > 1 ? "..." : "");
    return usage + " [OPTION]...\n";
}
