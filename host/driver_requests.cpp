#include "driver_requests.h"

#include "property_values.h"
#include "simserial.h"
#include "simserial_client.h"

namespace {

// Where a RequestSetU32 record carries its value, after the 64-byte name.
constexpr std::size_t kSetValueOffset = 64;

const char* RequestName(std::uint32_t code) {
    switch (code) {
        case 1: return "ListPorts";
        case 2: return "GetU32";
        case 3: return "GetText";
        case 4: return "SetU32";
        default: return nullptr;
    }
}

TraceEntry Describe(std::size_t number, const simserial::LoggedRequest& request) {
    TraceEntry entry;
    entry.json["source"] = "driver";
    entry.json["number"] = number;
    const char* name = RequestName(request.code);
    entry.json["request"] = name != nullptr ? name : "request " + std::to_string(request.code);
    entry.json["code"] = request.code;
    entry.text = "driver #" + std::to_string(number) + " " + entry.json["request"].get<std::string>();
    if (request.resource) {
        entry.json["resource"] = *request.resource;
        entry.text += " " + *request.resource;
    }
    if (request.code == 2 || request.code == 3 || request.code == 4) {
        entry.json["attribute"] = request.AttributeName();
        entry.text += " " + QuotedText(request.AttributeName());
    }
    if (request.code == 4 && request.input && request.input->size() >= kSetValueOffset + 4) {
        const std::uint8_t* bytes = request.input->data() + kSetValueOffset;
        const std::uint32_t value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
        entry.json["value"] = value;
        entry.text += " = " + std::to_string(value);
    }
    entry.json["succeeded"] = request.succeeded;
    entry.text += request.succeeded ? " -> ok" : " -> FAILED";
    return entry;
}

}  // namespace

std::size_t DriverRequestCount(std::size_t known) {
    SimSerialLogEntry entry{};
    while (SimSerial_GetLogEntry(static_cast<std::uint32_t>(known), &entry) != 0) ++known;
    return known;
}

std::vector<TraceEntry> DriverRequestEntries() {
    std::vector<TraceEntry> entries;
    const std::vector<simserial::LoggedRequest> log = simserial::Log();
    for (std::size_t i = 0; i < log.size(); ++i) entries.push_back(Describe(i + 1, log[i]));
    return entries;
}
