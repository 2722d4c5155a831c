#include "rack_codec.h"

#include <initializer_list>
#include <limits>

#include "json_input.h"
#include "shown_text.h"

namespace simserial {
namespace {

using Json = nlohmann::ordered_json;
using Pointer = Json::json_pointer;

constexpr std::uint64_t kHighestU32 = std::numeric_limits<std::uint32_t>::max();

// Walks one description and reports the first fault with its place.
class RackReader {
public:
    explicit RackReader(std::string sourceName) : source_(std::move(sourceName)) {}

    RackDescription Read(const Json& root) {
        ExpectObject(root, Pointer{}, {"boards", "builtInPorts", "driver"});
        if (root.contains("boards")) {
            const Pointer boards = Pointer{} / "boards";
            ExpectArray(root["boards"], boards);
            for (std::size_t i = 0; i < root["boards"].size(); ++i) ReadBoard(root["boards"][i], boards / i);
        }
        if (root.contains("builtInPorts")) {
            const Pointer ports = Pointer{} / "builtInPorts";
            ExpectArray(root["builtInPorts"], ports);
            for (std::size_t i = 0; i < root["builtInPorts"].size(); ++i)
                rack_.builtInPorts.push_back(ReadPort(root["builtInPorts"][i], ports / i));
        }
        if (root.contains("driver")) ReadFaults(root["driver"], Pointer{} / "driver");
        return std::move(rack_);
    }

private:
    [[noreturn]] void Fail(const Pointer& where, const std::string& what) const {
        jsontext::FailAt(source_, jsontext::PlaceText(where), what);
    }

    void ExpectObject(const Json& value, const Pointer& where, std::initializer_list<const char*> keys) const {
        if (!value.is_object()) Fail(where, std::string("expected an object, got ") + value.type_name());
        for (const auto& item : value.items()) {
            bool known = false;
            for (const char* key : keys) known = known || item.key() == key;
            if (known) continue;
            std::string list;
            for (const char* key : keys) list += (list.empty() ? "" : ", ") + std::string(key);
            Fail(where, "unknown key \"" + jsontext::ShownPrefix(item.key()) + "\" (known here: " + list + ")");
        }
    }

    void ExpectArray(const Json& value, const Pointer& where) const {
        if (!value.is_array()) Fail(where, std::string("expected an array, got ") + value.type_name());
    }

    std::uint64_t WholeNumber(const Json& value, const Pointer& where, std::uint64_t low, std::uint64_t high) const {
        if (!value.is_number_unsigned() || value.get<std::uint64_t>() < low || value.get<std::uint64_t>() > high)
            Fail(where, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                            ", got " + jsontext::ShortJson(value));
        return value.get<std::uint64_t>();
    }

    bool Flag(const Json& value, const Pointer& where) const {
        if (!value.is_boolean()) Fail(where, std::string("expected true or false, got ") + value.type_name());
        return value.get<bool>();
    }

    void ReadBoard(const Json& board, const Pointer& where) {
        ExpectObject(board, where, {"attributes", "ports"});
        BoardDescription& read = rack_.boards.emplace_back();
        if (board.contains("attributes")) read.attributes = ReadAttributes(board["attributes"], where / "attributes");
        if (!board.contains("ports")) Fail(where, "a board needs \"ports\", the ports it carries");
        const Pointer ports = where / "ports";
        ExpectArray(board["ports"], ports);
        if (board["ports"].empty()) Fail(ports, "a board carries at least one port");
        for (std::size_t i = 0; i < board["ports"].size(); ++i) read.ports.push_back(ReadPort(board["ports"][i], ports / i));
    }

    PortDescription ReadPort(const Json& port, const Pointer& where) {
        ExpectObject(port, where, {"com", "attributes"});
        if (!port.contains("com")) Fail(where, "a port needs \"com\", its COM number");
        PortDescription read;
        read.com = static_cast<unsigned>(WholeNumber(port["com"], where / "com", 1, SK_SERIAL_HIGHEST_COM_NUMBER));
        if (!describedAt_[read.com].empty())
            Fail(where / "com", "COM" + std::to_string(read.com) + " is already described at " + describedAt_[read.com]);
        describedAt_[read.com] = jsontext::PlaceText(where);
        if (port.contains("attributes")) read.attributes = ReadAttributes(port["attributes"], where / "attributes");
        return read;
    }

    AttributeList ReadAttributes(const Json& object, const Pointer& where) const {
        if (!object.is_object())
            Fail(where, std::string("expected an object of attributes, got ") + object.type_name());
        AttributeList attributes;
        for (const auto& item : object.items()) {
            const Pointer at = where / item.key();
            if (item.key().empty()) Fail(at, "an attribute needs a name");
            if (item.key().size() > SK_SERIAL_NAME_MAX_LENGTH)
                Fail(at, "an attribute name has at most " + std::to_string(SK_SERIAL_NAME_MAX_LENGTH) + " characters");
            attributes.emplace_back(item.key(), ReadValue(item.value(), at));
        }
        return attributes;
    }

    AttributeValue ReadValue(const Json& value, const Pointer& where) const {
        constexpr auto kLowest = std::numeric_limits<std::int32_t>::min();
        if (value.is_null()) return AttributeValue{};
        if (value.is_string()) return AttributeValue{AttributeValue::Kind::Text, 0, value.get<std::string>()};
        if (value.is_object()) return AttributeValue{AttributeValue::Kind::Text, 0, TextBytes(value, where)};
        const bool inRange = (value.is_number_unsigned() && value.get<std::uint64_t>() <= kHighestU32) ||
                             (value.is_number_integer() && !value.is_number_unsigned() &&
                              value.get<std::int64_t>() >= kLowest);
        if (!inRange) {
            Fail(where, "expected a whole number from " + std::to_string(kLowest) + " to " +
                            std::to_string(kHighestU32) +
                            " (a U32 attribute), a text, {\"bytes\": HEX} (a text by its bytes), or null (does not "
                            "answer); got " +
                            (value.is_number() ? jsontext::ShortJson(value) : std::string(value.type_name())));
        }
        // A negative number stands for the U32 of the same bits.
        return AttributeValue{AttributeValue::Kind::Number, static_cast<std::uint32_t>(value.get<std::int64_t>()), {}};
    }

    // {"bytes": "4b49ff"}: a text given byte by byte, two hexadecimal digits
    // each, for answers that are not UTF-8.
    std::string TextBytes(const Json& value, const Pointer& where) const {
        ExpectObject(value, where, {"bytes"});
        const Pointer at = where / "bytes";
        if (!value.contains("bytes") || !value["bytes"].is_string())
            Fail(where, "a text by its bytes needs \"bytes\", a text of hexadecimal digits");
        const std::string& digits = value["bytes"].get_ref<const std::string&>();
        if (digits.size() % 2 != 0) Fail(at, "expected two hexadecimal digits for each byte, got an odd number of them");
        std::string bytes;
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            const int high = HexDigit(digits[i]);
            const int low = HexDigit(digits[i + 1]);
            if (high < 0 || low < 0)
                Fail(at, "expected hexadecimal digits, got \"" + digits.substr(i, 2) + "\" at " + std::to_string(i));
            bytes += static_cast<char>(high * 16 + low);
        }
        return bytes;
    }

    static int HexDigit(char digit) {
        if (digit >= '0' && digit <= '9') return digit - '0';
        if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
        if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
        return -1;
    }

    void ReadFaults(const Json& driver, const Pointer& where) {
        ExpectObject(driver, where, {"listPortsLength", "listPortsFails", "reportsLength", "failRequests"});
        DriverFaults& faults = rack_.faults;
        if (driver.contains("listPortsLength"))
            faults.listPortsLength = static_cast<std::uint32_t>(
                WholeNumber(driver["listPortsLength"], where / "listPortsLength", 0, kHighestU32));
        if (driver.contains("listPortsFails"))
            faults.listPortsFails = Flag(driver["listPortsFails"], where / "listPortsFails");
        if (driver.contains("reportsLength"))
            faults.reportsLength = Flag(driver["reportsLength"], where / "reportsLength");
        if (driver.contains("failRequests")) {
            const Pointer requests = where / "failRequests";
            ExpectArray(driver["failRequests"], requests);
            for (std::size_t i = 0; i < driver["failRequests"].size(); ++i)
                faults.failRequests.insert(
                    static_cast<std::uint32_t>(WholeNumber(driver["failRequests"][i], requests / i, 1, kHighestU32)));
        }
    }

    std::string source_;
    RackDescription rack_;
    std::array<std::string, SK_SERIAL_HIGHEST_COM_NUMBER + 1> describedAt_;
};

Json ValueJson(const AttributeValue& value) {
    switch (value.kind) {
    case AttributeValue::Kind::Number: return value.number;
    case AttributeValue::Kind::Text: return TextJson(value.text);
    case AttributeValue::Kind::Silent: break;
    }
    return nullptr;
}

Json AttributesJson(const AttributeList& attributes) {
    Json object = Json::object();
    for (const auto& [name, value] : attributes) object[name] = ValueJson(value);
    return object;
}

Json PortJson(const PortDescription& port) {
    Json json;
    json["com"] = port.com;
    if (!port.attributes.empty()) json["attributes"] = AttributesJson(port.attributes);
    return json;
}

// Only the faults that a driver without them does not have.
Json FaultsJson(const DriverFaults& faults) {
    const DriverFaults none;
    Json json = Json::object();
    if (faults.listPortsLength != none.listPortsLength) json["listPortsLength"] = faults.listPortsLength;
    if (faults.listPortsFails) json["listPortsFails"] = true;
    if (!faults.reportsLength) json["reportsLength"] = false;
    if (!faults.failRequests.empty()) json["failRequests"] = faults.failRequests;
    return json;
}

}  // namespace

RackDescription ReadRackDescription(const std::string& text, const std::string& sourceName) {
    try {
        return RackReader(sourceName).Read(jsontext::ParseStrictOrderedJson(text, sourceName, /*comments=*/true));
    } catch (const jsontext::JsonInputError& bad) {
        throw RackError(bad.what());
    }
}

Json RackJson(const RackDescription& rack) {
    Json json;
    json["builtInPorts"] = Json::array();
    for (const PortDescription& port : rack.builtInPorts) json["builtInPorts"].push_back(PortJson(port));
    json["boards"] = Json::array();
    for (const BoardDescription& board : rack.boards) {
        Json ports = Json::array();
        for (const PortDescription& port : board.ports) ports.push_back(PortJson(port));
        json["boards"].push_back({{"attributes", AttributesJson(board.attributes)}, {"ports", std::move(ports)}});
    }
    if (Json faults = FaultsJson(rack.faults); !faults.empty()) json["driver"] = std::move(faults);
    return json;
}

std::string RackText(const RackDescription& rack) { return RackJson(rack).dump(2) + "\n"; }

Json TextJson(const std::string& bytes) {
    if (jsontext::IsUtf8(bytes)) return bytes;
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char byte : bytes) {
        hex += kDigits[static_cast<unsigned char>(byte) >> 4];
        hex += kDigits[static_cast<unsigned char>(byte) & 0xF];
    }
    return Json{{"bytes", hex}};
}

}  // namespace simserial
