// The simulated driver as tests and hosts use it: describe the rack, read
// back every request with its answer, and the load counts.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace simserial {

// A rack description that was refused; what() says where and why.
class RackRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replace the rack, forgetting the log and the load counts; throw
// RackRefused when the description is bad.
void LoadRack(const nlohmann::json& rack);
void LoadRackText(const std::string& text, const std::string& sourceName);
void LoadRackFile(const std::string& path);

struct LoggedRequest {
    std::optional<std::string> resource;  // none when the resource was null
    std::uint32_t code = 0;
    std::optional<std::vector<std::uint8_t>> input;  // none when the input was null; at most 256 bytes
    std::uint32_t inSize = 0;
    bool hadOutput = false;
    std::uint32_t outSize = 0;
    bool hadLength = false;
    bool succeeded = false;
    // The answer: what the output buffer held afterwards (its first outSize
    // bytes, at most 256; empty without output), and what the length
    // address held (none without one).
    std::vector<std::uint8_t> output;
    std::optional<std::uint32_t> length;

    // The attribute name at the start of the input, or "" when there is none.
    std::string AttributeName() const;
    // The value that a set request carries in its set record; none for any
    // other request, or an input that is no set record.
    std::optional<std::uint32_t> SetValue() const;
};

// The logged requests from index `from` (0 is the first) on.
std::vector<LoggedRequest> Log(std::uint32_t from = 0);

// How many requests are logged; `known` of them are known to be there
// already, so only the newer ones are counted.
std::uint32_t LogSize(std::uint32_t known = 0);

struct LoadCounts {
    std::uint32_t loads = 0;
    std::uint32_t unloads = 0;
};
LoadCounts Loads();

}  // namespace simserial
