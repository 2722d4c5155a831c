#include "command_line.h"

#include <cerrno>
#include <cstdlib>

#include "host_error.h"

namespace {

constexpr const char* kProgram = "serialkiv-host";

std::string SeeHelp(const CommandSyntax& command) {
    return " (see " + std::string(kProgram) + " " + command.name + " --help)";
}

const OptionSyntax* FindLong(const CommandSyntax& command, const std::string& name) {
    for (const OptionSyntax& option : command.options)
        if (name == option.name) return &option;
    return nullptr;
}

const OptionSyntax* FindShort(const CommandSyntax& command, char name) {
    for (const OptionSyntax& option : command.options)
        if (option.shortName != 0 && option.shortName == name) return &option;
    return nullptr;
}

class Parser {
public:
    Parser(const CommandSyntax& command, const std::vector<std::string>& words) : command_(command), words_(words) {}

    ParsedCommandLine Parse() {
        for (const std::string& word : words_)
            if (word == "--help" || word == "-h") {
                parsed_.helpAsked = true;
                return parsed_;
            }
        bool optionsEnded = false;
        for (next_ = 0; next_ < words_.size();) {
            const std::string& word = words_[next_++];
            if (optionsEnded || word == "-" || word.empty() || word[0] != '-') {
                parsed_.arguments.push_back(word);
            } else if (word == "--") {
                optionsEnded = true;
            } else if (word.rfind("--", 0) == 0) {
                LongOption(word.substr(2));
            } else {
                ShortOptions(word.substr(1));
            }
        }
        CheckArgumentCount();
        return parsed_;
    }

private:
    void LongOption(const std::string& text) {
        const std::size_t equals = text.find('=');
        const std::string name = text.substr(0, equals);
        const OptionSyntax* option = FindLong(command_, name);
        if (option == nullptr) throw UsageError(command_.name + std::string(": unknown option '--") + name + "'" + SeeHelp(command_));
        if (option->valueName == nullptr) {
            if (equals != std::string::npos)
                throw UsageError(command_.name + std::string(": --") + name + " takes no value" + SeeHelp(command_));
            parsed_.SetFlag(name);
            return;
        }
        parsed_.SetValue(name, equals != std::string::npos ? text.substr(equals + 1) : TakeValue("--" + name, *option));
    }

    void ShortOptions(const std::string& letters) {
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const OptionSyntax* option = FindShort(command_, letters[i]);
            if (option == nullptr)
                throw UsageError(command_.name + std::string(": unknown option '-") + letters[i] + "'" + SeeHelp(command_));
            if (option->valueName == nullptr) {
                parsed_.SetFlag(option->name);
                continue;
            }
            const std::string rest = letters.substr(i + 1);
            parsed_.SetValue(option->name, !rest.empty() ? rest : TakeValue(std::string("-") + letters[i], *option));
            return;
        }
    }

    std::string TakeValue(const std::string& spelled, const OptionSyntax& option) {
        if (next_ >= words_.size())
            throw UsageError(command_.name + std::string(": ") + spelled + " needs " + option.valueName + SeeHelp(command_));
        return words_[next_++];
    }

    // Without its rack argument under --installed-driver, the command takes
    // one argument fewer, and an empty one stands in the rack's place.
    void CheckArgumentCount() {
        const std::size_t rackless = parsed_.Flag(kInstalledDriverFlag) ? 1 : 0;
        const std::size_t count = parsed_.arguments.size() + rackless;
        if (count < command_.fewestArguments)
            throw UsageError(command_.name + std::string(": missing arguments; usage: ") + kProgram + " " + command_.name +
                             " " + command_.arguments + SeeHelp(command_));
        if (command_.mostArguments != kAnyNumber && count > command_.mostArguments)
            throw UsageError(command_.name + std::string(": unexpected argument '") +
                             parsed_.arguments[command_.mostArguments - rackless] + "'" + SeeHelp(command_));
        if (rackless != 0) parsed_.arguments.insert(parsed_.arguments.begin(), std::string());
    }

    const CommandSyntax& command_;
    const std::vector<std::string>& words_;
    std::size_t next_ = 0;
    ParsedCommandLine parsed_;
};

}  // namespace

std::optional<std::string> ParsedCommandLine::Value(const std::string& name) const {
    const auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

ParsedCommandLine ParseCommandLine(const CommandSyntax& command, const std::vector<std::string>& words) {
    return Parser(command, words).Parse();
}

std::string CommandHelp(const CommandSyntax& command) {
    std::string text = std::string("Usage: ") + kProgram + " " + command.name;
    if (*command.arguments != '\0') text += std::string(" ") + command.arguments;
    text += " [OPTION]...\n\n" + command.description + "\nOptions:\n";
    std::vector<std::pair<std::string, std::string>> rows;
    for (const OptionSyntax& option : command.options) {
        std::string spelled = option.shortName != 0 ? std::string("-") + option.shortName + ", " : "    ";
        spelled += std::string("--") + option.name;
        if (option.valueName != nullptr) spelled += std::string(" ") + option.valueName;
        rows.emplace_back(spelled, option.help);
    }
    rows.emplace_back("-h, --help", "show this text");
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.first.size());
    for (const auto& [spelled, help] : rows) text += "  " + spelled + std::string(width - spelled.size() + 2, ' ') + help + "\n";
    return text;
}

unsigned long long ParseWholeNumber(const std::string& text, const std::string& what, unsigned long long highest) {
    const bool hexadecimal = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hexadecimal ? text.substr(2) : text;
    const auto complain = [&] {
        return UsageError(what + ": expected a whole number from 0 to " + std::to_string(highest) + ", got '" + text + "'");
    };
    if (digits.empty() || digits.find_first_not_of(hexadecimal ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
        throw complain();
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hexadecimal ? 16 : 10);
    if (errno == ERANGE || value > highest) throw complain();
    return value;
}
