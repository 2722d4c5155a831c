#include "command_line.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "host_error.h"

namespace {

// An empty word is no file, port or value; refusing it here keeps it from
// reaching a command as if it were one.
const CLI::Validator kNotEmpty(
    [](const std::string& value) { return value.empty() ? std::string("an empty value is not allowed") : std::string(); }, "",
    "not empty");

bool IsHelpWord(const std::string& word) { return word == "-h" || word == "--help"; }

// A word that the parser would read as an option: "--name", or "-" and a
// letter ("-5" is a number, "-" alone a name).
bool LooksLikeOption(const std::string& word) {
    if (word.size() > 2 && word.starts_with("--")) return true;
    if (word.size() < 2 || word[0] != '-') return false;
    const unsigned char first = static_cast<unsigned char>(word[1]);
    return (first < 0x80 && std::isalpha(first)) || first == '_' || first == '?' || first == '@';
}

std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "--store", "-s or -j": the known option names nearest to `word`.
std::string NearestOptions(const CLI::App& command, const std::string& word) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
        for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
    std::size_t best = std::string::npos;
    std::vector<std::string> nearest;
    for (const std::string& name : names) {
        const std::size_t distance = EditDistance(word, name);
        if (distance < best) nearest.clear();
        if (distance <= best) {
            best = distance;
            nearest.push_back(name);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < nearest.size(); ++i)
        text += (i == 0 ? "" : i + 1 == nearest.size() ? " or " : ", ") + nearest[i];
    return text;
}

bool TakesValue(const CLI::Option& option) { return option.get_items_expected_max() > 0; }

// "--store (-s)": how a message names an option, whichever way it was given.
std::string OptionTitle(const CLI::Option& option) {
    std::string title = option.get_name();
    for (const std::string& name : option.get_snames())
        if ("-" + name != title) title += " (-" + name + ")";
    return title;
}

// Walks the option words as the parser will, and refuses what it would
// refuse in words of its own or take wrongly.
class OptionWordCheck {
public:
    OptionWordCheck(const CLI::App& command, const std::vector<std::string>& words) : command_(command), words_(words) {}

    void Check() {
        for (next_ = 0; next_ < words_.size();) {
            const std::string& word = words_[next_++];
            if (word == "--") return;
            if (word.starts_with("--")) {
                LongOption(word);
            } else if (LooksLikeOption(word)) {
                ShortOptions(word);
            }
        }
    }

private:
    const CLI::Option& Known(const std::string& name) const {
        const CLI::Option* option = command_.get_option_no_throw(name);
        if (option == nullptr)
            throw UsageError(fmt::format("unknown option '{}'; did you mean {}?", name, NearestOptions(command_, name)));
        return *option;
    }

    void LongOption(const std::string& word) {
        const std::size_t equals = word.find('=');
        const CLI::Option& option = Known(word.substr(0, equals));
        if (!TakesValue(option)) {
            if (equals != std::string::npos) throw UsageError(fmt::format("{} takes no value (got '{}')", option.get_name(), word));
            return;
        }
        Given(option);
        if (equals == std::string::npos) {
            ValueWord(option);
        } else if (equals + 1 == word.size()) {
            throw Missing(option);
        }
    }

    // Bundled short flags ("-jt"); a value option takes the rest of the
    // word as its value ("-sFILE"), or the next word.
    void ShortOptions(const std::string& word) {
        for (std::size_t i = 1; i < word.size(); ++i) {
            const CLI::Option& option = Known(std::string("-") + word[i]);
            if (!TakesValue(option)) continue;
            Given(option);
            if (i + 1 == word.size()) ValueWord(option);
            return;
        }
    }

    void ValueWord(const CLI::Option& option) {
        if (next_ == words_.size()) throw Missing(option);
        const std::string& value = words_[next_];
        if (LooksLikeOption(value))
            throw UsageError(fmt::format("{} needs its {}; the next word, '{}', is an option", option.get_name(), ValueName(option), value));
        ++next_;
    }

    void Given(const CLI::Option& option) {
        if (++given_[&option] > 1) throw UsageError(fmt::format("{} is given more than once", OptionTitle(option)));
    }

    static std::string ValueName(const CLI::Option& option) {
        return option.get_type_name().empty() ? std::string("value") : option.get_type_name();
    }

    static HostError Missing(const CLI::Option& option) {
        return UsageError(fmt::format("{} needs its {}", option.get_name(), ValueName(option)));
    }

    const CLI::App& command_;
    const std::vector<std::string>& words_;
    std::size_t next_ = 0;
    std::map<const CLI::Option*, int> given_;
};

// The arguments a command takes, for a message about one too many.
std::string ArgumentNames(const CLI::App& command) {
    std::string names;
    for (const CLI::Option* positional : command.get_options([](const CLI::Option* option) { return option->get_positional(); }))
        names += (names.empty() ? "" : " ") + positional->get_name();
    return names.empty() ? std::string("no arguments") : names;
}

}  // namespace

void CommandLine::Argument(const std::string& name, std::string& value, const std::string& help) {
    command_.add_option(name, value, help)->required()->type_name("")->check(kNotEmpty);
}

void CommandLine::Arguments(const std::string& name, std::vector<std::string>& values, const std::string& help) {
    command_.add_option(name, values, help)->required()->type_name("")->check(kNotEmpty);
}

void CommandLine::Value(const std::string& names, std::optional<std::string>& value, const std::string& valueName,
                        const std::string& help) {
    command_.add_option(names, value, help)
        ->type_name(valueName)
        ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
        ->check(kNotEmpty);
}

void CommandLine::Number(const std::string& names, std::optional<std::uint32_t>& value, std::uint32_t highest,
                         const std::string& valueName, const std::string& help) {
    // The message names the command and the option, known once it is made.
    auto what = std::make_shared<std::string>();
    CLI::Option* option = command_.add_option_function<std::string>(
        names,
        [&value, what, highest](const std::string& text) {
            value = static_cast<std::uint32_t>(ParseWholeNumber(text, *what, highest));
        },
        fmt::format("{}; {}", help, NumberRange(highest)));
    *what = fmt::format("{}: {}", command_.get_name(), option->get_name());
    option->type_name(valueName)->multi_option_policy(CLI::MultiOptionPolicy::Throw)->check(kNotEmpty);
}

void CommandLine::Flag(const std::string& names, bool& value, const std::string& help) {
    command_.add_flag(names, value, help)->disable_flag_override();
}

bool NamesInstalledDriver(const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        if (word == "--") return false;
        if (word == kInstalledDriverFlag) return true;
    }
    return false;
}

void CheckOptionWords(const CLI::App& command, const std::vector<std::string>& words) {
    const auto end = std::find(words.begin(), words.end(), "--");
    if (std::any_of(words.begin(), end, IsHelpWord)) return;
    OptionWordCheck(command, words).Check();
}

std::string ParseErrorText(const CLI::App& command, const CLI::ParseError& error) {
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
        for (const CLI::Option* positional : command.get_options([](const CLI::Option* option) { return option->get_positional(); }))
            if (positional->get_required() && positional->count() == 0) return positional->get_name() + " is required";
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        const std::vector<std::string> extra = command.remaining();
        if (!extra.empty())
            return fmt::format("'{}' is one argument too many ({} takes {})", extra.front(), command.get_name(), ArgumentNames(command));
    }
    // The checks of the tool's own, whose words these are.
    if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) return error.what();
    return fmt::format("the command line cannot be read: {}", error.what());
}

std::string NumberRange(unsigned long long highest) { return fmt::format("a whole number from 0 to {}", highest); }

unsigned long long ParseWholeNumber(const std::string& text, const std::string& what, unsigned long long highest) {
    const bool hexadecimal = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hexadecimal ? text.substr(2) : text;
    const auto complain = [&] { return UsageError(fmt::format("{}: expected {}, got '{}'", what, NumberRange(highest), text)); };
    if (digits.empty() || digits.find_first_not_of(hexadecimal ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
        throw complain();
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
    if (app->get_parent() == nullptr)
        return make_usage(app, name) + "\n" + make_description(app) + make_subcommands(app, mode) + make_groups(app, mode) + "\n" +
               make_footer(app);
    return make_usage(app, name) + "\n" + app->get_footer() + make_positionals(app) + make_groups(app, mode);
}

std::string HelpFormatter::make_usage(const CLI::App* app, std::string name) const {
    std::string usage = "Usage: " + name;
    if (app->get_parent() == nullptr) return usage + " COMMAND [ARGUMENT]... [OPTION]...\n";
    for (const CLI::Option* positional : app->get_options([](const CLI::Option* option) { return option->get_positional(); }))
        usage += " " + positional->get_name() + (positional->get_items_expected_max() > 1 ? "..." : "");
    return usage + " [OPTION]...\n";
}
