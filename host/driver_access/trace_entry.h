// One line of a run's trace, for people and for JSON.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

struct TraceEntry {
    std::string text;  // one line
    nlohmann::ordered_json json;
};
