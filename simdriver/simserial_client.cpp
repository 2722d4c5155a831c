#include "simserial_client.h"

#include <algorithm>
#include <cstring>

#include "serialkiv/serial_driver.h"
#include "simserial.h"

namespace simserial {
namespace {

// Longer reasons are cut to 1023 characters.
constexpr std::uint32_t kMessageSize = 1024;

void ThrowUnlessLoaded(std::int32_t loaded, const char* message) {
    if (loaded == 0) throw RackRefused(message);
}

}  // namespace

void LoadRack(const nlohmann::json& rack) { LoadRackText(rack.dump(2), "rack"); }

void LoadRackText(const std::string& text, const std::string& sourceName) {
    char message[kMessageSize] = {};
    ThrowUnlessLoaded(SimSerial_LoadRack(text.c_str(), sourceName.c_str(), message, kMessageSize), message);
}

void LoadRackFile(const std::string& path) {
    char message[kMessageSize] = {};
    ThrowUnlessLoaded(SimSerial_LoadRackFile(path.c_str(), message, kMessageSize), message);
}

// The search for the NUL is bounded by the kept bytes, so an input without one gives all of them.
std::string LoggedRequest::AttributeName() const {
    if (!input.has_value()) return {};
    const auto* bytes = reinterpret_cast<const char*>(input->data());
    return std::string(bytes, strnlen(bytes, input->size()));
}

std::optional<std::uint32_t> LoggedRequest::SetValue() const {
    SkSetRecord record;
    if (code != SK_SERIAL_REQUEST_SET_U32 || !input || !SkDecodeSetRecord(input->data(), inSize, &record)) return {};
    return record.value;
}

std::vector<LoggedRequest> Log(std::uint32_t from) {
    std::vector<LoggedRequest> log;
    SimSerialLogEntry entry{};
    for (std::uint32_t i = from; SimSerial_GetLogEntry(i, &entry) != 0; ++i) {
        LoggedRequest& request = log.emplace_back();
        if (entry.hasResource != 0) request.resource = entry.resource;
        request.code = entry.code;
        // inSize keeps the caller's figure while the copy is capped: a request of 300 bytes shows
        // inSize 300 and 256 bytes of input.
        if (entry.hadInput != 0)
            request.input.emplace(entry.input, entry.input + std::min<std::uint32_t>(entry.inSize, sizeof entry.input));
        request.inSize = entry.inSize;
        request.hadOutput = entry.hadOutput != 0;
        request.outSize = entry.outSize;
        request.hadLength = entry.hadLength != 0;
        request.succeeded = entry.result != 0;
        SimSerialLogAnswer answer{};
        // Entry and answer are fetched by separate calls; if the log is cleared in between, output
        // and length stay empty.
        if (SimSerial_GetLogAnswer(i, &answer) != 0) {
            request.output.assign(answer.output, answer.output + std::min<std::uint32_t>(answer.outputSize, sizeof answer.output));
            if (answer.hadLength != 0) request.length = answer.length;
        }
    }
    return log;
}

// `known` must not exceed the log's size, as it is returned unchanged when no entry has that
// index.
std::uint32_t LogSize(std::uint32_t known) {
    SimSerialLogEntry entry{};
    while (SimSerial_GetLogEntry(known, &entry) != 0) ++known;
    return known;
}

LoadCounts Loads() {
    SimSerialLoadCounts counts{};
    SimSerial_GetLoadCounts(&counts);
    return LoadCounts{counts.loads, counts.unloads};
}

}  // namespace simserial
