#include "driver_exchange.h"

#include <algorithm>
#include <cstring>

#include "property_values.h"
#include "rack_codec.h"

namespace {

// "COM1-COM4, COM9": the present ports of a presence map.
std::string PresentPorts(const std::vector<std::uint8_t>& map, nlohmann::ordered_json& numbers) {
    std::string listed;
    numbers = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (map[i] == 0) continue;
        std::size_t last = i;
        while (last + 1 < map.size() && map[last + 1] != 0) ++last;
        for (std::size_t com = i + 1; com <= last + 1; ++com) numbers.push_back(com);
        listed += (listed.empty() ? "" : ", ") + ("COM" + std::to_string(i + 1)) +
                  (last > i ? "-COM" + std::to_string(last + 1) : "");
        i = last;
    }
    return listed.empty() ? "none" : listed;
}

// What a successful request answered, as text after "-> " and into `json`.
std::string Answer(ControlRequest request, const DriverExchange& exchange, nlohmann::ordered_json& json) {
    switch (request) {
        case ControlRequest::RequestListPorts: {
            nlohmann::ordered_json numbers;
            const std::string ports = PresentPorts(exchange.output, numbers);
            json["present"] = numbers;
            return ports;
        }
        case ControlRequest::RequestGetU32: {
            if (exchange.output.size() < SK_SERIAL_U32_SIZE) return "ok";
            const std::uint32_t value = SkGetLittleEndianU32(exchange.output.data());
            json["answer"] = value;
            return std::to_string(value);
        }
        case ControlRequest::RequestGetText: {
            const std::string text = DriverText(exchange.output);
            json["answer"] = simserial::TextJson(text);  // as a rack gives it
            const bool terminated = HasTerminator(exchange.output);
            if (!terminated) json["terminated"] = false;
            return json["answer"].dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                   (terminated ? "" : " (" + std::to_string(text.size()) + " bytes, no terminator)");
        }
        case ControlRequest::RequestSetU32: return "ok";
    }
    return "ok";
}

// The requests whose input starts with an attribute name.
bool NamesAttribute(ControlRequest request) {
    switch (request) {
        case ControlRequest::RequestListPorts: return false;
        case ControlRequest::RequestGetU32:
        case ControlRequest::RequestGetText:
        case ControlRequest::RequestSetU32: return true;
    }
    return false;
}

}  // namespace

bool HasTerminator(const std::vector<std::uint8_t>& output) {
    return std::find(output.begin(), output.end(), 0) != output.end();
}

std::string DriverText(const std::vector<std::uint8_t>& output) {
    const auto end = std::find(output.begin(), output.end(), 0);
    return std::string(output.begin(), end);
}

TraceEntry DescribeExchange(std::size_t number, const DriverExchange& exchange) {
    TraceEntry entry;
    entry.json["source"] = "driver";
    entry.json["number"] = number;
    const char* name = SkSerialRequestName(exchange.code);
    entry.json["request"] = name != nullptr ? name : "request " + std::to_string(exchange.code);
    entry.json["code"] = exchange.code;
    entry.text = "driver #" + std::to_string(number) + " " + entry.json["request"].get<std::string>();
    if (exchange.resource) {
        entry.json["resource"] = *exchange.resource;
        entry.text.append(" ").append(*exchange.resource);
    }
    // A code of no known request names no attribute and answered nothing to show.
    ControlRequest request{};
    const bool known = KnownControlRequest(exchange.code, request);
    if (known && NamesAttribute(request)) {
        entry.json["attribute"] = exchange.attribute;
        entry.text.append(" ").append(QuotedText(exchange.attribute));
    }
    if (exchange.setValue) {
        entry.json["value"] = *exchange.setValue;
        entry.text += " = " + std::to_string(*exchange.setValue);
    }
    entry.json["succeeded"] = exchange.succeeded;
    if (!exchange.succeeded) {
        entry.text += " -> FAILED";
        return entry;
    }
    entry.text += " -> " + (known ? Answer(request, exchange, entry.json) : std::string("ok"));
    if (exchange.length) {
        entry.json["length"] = *exchange.length;
        if (known && request == ControlRequest::RequestListPorts)
            entry.text += " (length " + std::to_string(*exchange.length) + ")";
    }
    return entry;
}
