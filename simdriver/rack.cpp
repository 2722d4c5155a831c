#include "rack.h"

#include <initializer_list>
#include <limits>

#include <nlohmann/json.hpp>

#include "json_input.h"
#include "serialkiv/driver_attributes.h"

namespace simserial {
namespace {

using nlohmann::json;
using Pointer = json::json_pointer;

// Walks one description and reports the first fault with its place.
class RackReader {
public:
    explicit RackReader(std::string sourceName) : source_(std::move(sourceName)) {}

    Rack Read(const json& root) {
        ExpectObject(root, Pointer{}, {"boards", "builtInPorts", "driver"});
        if (root.contains("boards")) {
            const Pointer boards = Pointer{} / "boards";
            ExpectArray(root["boards"], boards);
            for (std::size_t i = 0; i < root["boards"].size(); ++i) ReadBoard(root["boards"][i], boards / i);
        }
        if (root.contains("builtInPorts")) {
            const Pointer ports = Pointer{} / "builtInPorts";
            ExpectArray(root["builtInPorts"], ports);
            PortAttributes builtIn;
            builtIn[kAttributeBoardName.name] = AttributeValue{AttributeValue::Kind::Text, 0, SK_BUILT_IN_BOARD_NAME};
            for (std::size_t i = 0; i < root["builtInPorts"].size(); ++i)
                ReadPort(root["builtInPorts"][i], ports / i, builtIn);
        }
        if (root.contains("driver")) ReadFaults(root["driver"], Pointer{} / "driver");
        return std::move(rack_);
    }

private:
    [[noreturn]] void Fail(const Pointer& where, const std::string& what) const {
        jsontext::FailAt(source_, jsontext::PlaceText(where), what);
    }

    void ExpectObject(const json& value, const Pointer& where, std::initializer_list<const char*> keys) const {
        if (!value.is_object()) Fail(where, std::string("expected an object, got ") + value.type_name());
        for (const auto& item : value.items()) {
            bool known = false;
            for (const char* key : keys) known = known || item.key() == key;
            if (known) continue;
            std::string list;
            for (const char* key : keys) list += (list.empty() ? "" : ", ") + std::string(key);
            Fail(where, "unknown key \"" + jsontext::Shortened(item.key()) + "\" (known here: " + list + ")");
        }
    }

    void ExpectArray(const json& value, const Pointer& where) const {
        if (!value.is_array()) Fail(where, std::string("expected an array, got ") + value.type_name());
    }

    std::uint64_t WholeNumber(const json& value, const Pointer& where, std::uint64_t low, std::uint64_t high) const {
        if (!value.is_number_unsigned() || value.get<std::uint64_t>() < low || value.get<std::uint64_t>() > high)
            Fail(where, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                            ", got " + jsontext::ShortJson(value));
        return value.get<std::uint64_t>();
    }

    bool Flag(const json& value, const Pointer& where) const {
        if (!value.is_boolean()) Fail(where, std::string("expected true or false, got ") + value.type_name());
        return value.get<bool>();
    }

    void ReadBoard(const json& board, const Pointer& where) {
        ExpectObject(board, where, {"attributes", "ports"});
        const PortAttributes shared = board.contains("attributes")
                                          ? ReadAttributes(board["attributes"], where / "attributes")
                                          : PortAttributes{};
        if (!board.contains("ports")) Fail(where, "a board needs \"ports\", the ports it carries");
        const Pointer ports = where / "ports";
        ExpectArray(board["ports"], ports);
        if (board["ports"].empty()) Fail(ports, "a board carries at least one port");
        for (std::size_t i = 0; i < board["ports"].size(); ++i) ReadPort(board["ports"][i], ports / i, shared);
    }

    void ReadPort(const json& port, const Pointer& where, PortAttributes attributes) {
        ExpectObject(port, where, {"com", "attributes"});
        if (!port.contains("com")) Fail(where, "a port needs \"com\", its COM number");
        const auto com = static_cast<unsigned>(WholeNumber(port["com"], where / "com", 1, kComNumbers));
        if (!describedAt_[com].empty())
            Fail(where / "com", "COM" + std::to_string(com) + " is already described at " + describedAt_[com]);
        describedAt_[com] = jsontext::PlaceText(where);
        if (port.contains("attributes")) {
            for (auto& [name, value] : ReadAttributes(port["attributes"], where / "attributes"))
                attributes[name] = std::move(value);
        }
        rack_.ports[com] = std::move(attributes);
    }

    PortAttributes ReadAttributes(const json& object, const Pointer& where) const {
        if (!object.is_object())
            Fail(where, std::string("expected an object of attributes, got ") + object.type_name());
        PortAttributes attributes;
        for (const auto& item : object.items()) {
            const Pointer at = where / item.key();
            if (item.key().empty()) Fail(at, "an attribute needs a name");
            if (item.key().size() > kMaxAttributeNameLength)
                Fail(at, "an attribute name has at most " + std::to_string(kMaxAttributeNameLength) + " characters");
            attributes[item.key()] = ReadValue(item.value(), at);
        }
        return attributes;
    }

    AttributeValue ReadValue(const json& value, const Pointer& where) const {
        constexpr auto kLowest = std::numeric_limits<std::int32_t>::min();
        constexpr auto kHighest = std::numeric_limits<std::uint32_t>::max();
        if (value.is_null()) return AttributeValue{};
        if (value.is_string()) return AttributeValue{AttributeValue::Kind::Text, 0, value.get<std::string>()};
        if (value.is_object()) return AttributeValue{AttributeValue::Kind::Text, 0, TextBytes(value, where)};
        const bool inRange = (value.is_number_unsigned() && value.get<std::uint64_t>() <= kHighest) ||
                             (value.is_number_integer() && !value.is_number_unsigned() &&
                              value.get<std::int64_t>() >= kLowest);
        if (!inRange) {
            Fail(where, "expected a whole number from " + std::to_string(kLowest) + " to " + std::to_string(kHighest) +
                            " (a U32 attribute), a text, {\"bytes\": HEX} (a text by its bytes), or null (does not "
                            "answer); got " +
                            (value.is_number() ? jsontext::ShortJson(value) : std::string(value.type_name())));
        }
        // A negative number stands for the U32 of the same bits.
        return AttributeValue{AttributeValue::Kind::Number, static_cast<std::uint32_t>(value.get<std::int64_t>()), {}};
    }

    // {"bytes": "4b49ff"}: a text given byte by byte, two hexadecimal digits
    // each, for answers that are not UTF-8.
    std::string TextBytes(const json& value, const Pointer& where) const {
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

    void ReadFaults(const json& driver, const Pointer& where) {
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

    static constexpr std::uint64_t kHighestU32 = std::numeric_limits<std::uint32_t>::max();

    std::string source_;
    Rack rack_;
    std::array<std::string, kComNumbers + 1> describedAt_;
};

}  // namespace

Rack ParseRack(const std::string& text, const std::string& sourceName) {
    try {
        return RackReader(sourceName).Read(jsontext::ParseStrictJson(text, sourceName, /*comments=*/true));
    } catch (const jsontext::JsonInputError& bad) {
        throw RackError(bad.what());
    }
}

Rack ReadRackFile(const std::string& path) {
    std::string text;
    try {
        text = jsontext::ReadInputFile(path);
    } catch (const jsontext::JsonInputError& bad) {
        throw RackError(bad.what());
    }
    return ParseRack(text, path);
}

}  // namespace simserial
