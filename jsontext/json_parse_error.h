// Where a JSON text went wrong and why, in the words a person reads: the
// place as "line L, column C" and the parser's description without its own
// code and position. Shared by every tool that reads JSON files.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

struct JsonParseErrorText {
    std::string place;        // "line L, column C"
    std::string description;  // what the parser found wrong
};

inline JsonParseErrorText DescribeJsonParseError(const std::string& text, const nlohmann::json::parse_error& error) {
    // error.byte counts the characters read, the failing one included.
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i + 1 < error.byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    std::string description = error.what();
    if (const auto colon = description.find(": "); colon != std::string::npos) description.erase(0, colon + 2);
    return {"line " + std::to_string(line) + ", column " + std::to_string(column), description};
}
