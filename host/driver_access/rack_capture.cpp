#include "rack_capture.h"

#include <array>
#include <cstring>
#include <optional>

#include "driver_placement.h"
#include "rack_codec.h"
#include "contract/driver_attributes.h"
#include "win32.h"

namespace {

constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);

struct AttributeRead {
    const char* name;
    ControlRequest request;  // RequestGetU32 or RequestGetText
};

// Every attribute that the module reads, in the catalog's order: the order
// of a detection's requests, then the one that only the settings import
// reads. Each is read with the same request and input as the module sends.
std::vector<AttributeRead> CapturedAttributes() {
    std::vector<AttributeRead> reads;
    for (const DriverAttribute* attribute : kDriverAttributes) {
        const bool number = attribute->kind == SK_ATTRIBUTE_NUMBER;
        reads.push_back({attribute->name, number ? ControlRequest::RequestGetU32 : ControlRequest::RequestGetText});
    }
    return reads;
}

using simserial::AttributeValue;

// A port's answers by attribute name, in the module's order; silent for a
// read that was refused.
using Answers = simserial::AttributeList;

// The answer to `name`, or null where it was not asked.
template <class List>
auto Find(List& answers, const std::string& name) -> decltype(&answers.front().second) {
    for (auto& item : answers)
        if (item.first == name) return &item.second;
    return nullptr;
}

bool Answered(const Answers& answers, const char* name) {
    const AttributeValue* value = Find(answers, name);
    return value != nullptr && value->kind != AttributeValue::Kind::Silent;
}

bool IsBuiltInName(const AttributeValue* value) {
    return value != nullptr && value->kind == AttributeValue::Kind::Text && value->text == SK_BUILT_IN_BOARD_NAME;
}

class Capturer {
public:
    explicit Capturer(VySerialExpertControlRequestFn entry) : entry_(entry) {}

    // The ports are asked twice: in the module's order, then once more in
    // the reverse order. A driver whose faults belong to a port and an
    // attribute answers both alike; an answer that changed came from the
    // number or order of the requests, which no rack entry can say.
    RackCapture Run() {
        std::vector<std::uint8_t> map(SK_SERIAL_PRESENCE_MAP_SIZE, 0);
        const std::optional<std::uint32_t> length = Send(nullptr, ControlRequest::RequestListPorts, nullptr, 0, map);
        if (!length || *length != SK_SERIAL_PRESENCE_MAP_SIZE) {
            capture_.status = kFail;
            capture_.failure = !length ? "the driver's port list request failed"
                                       : "the driver answered the port list with " + std::to_string(*length) +
                                             " bytes, not " + std::to_string(SK_SERIAL_PRESENCE_MAP_SIZE);
            return std::move(capture_);
        }
        std::vector<std::pair<unsigned, Answers>> ports;
        for (unsigned com = 1; com <= SK_SERIAL_PRESENCE_MAP_SIZE; ++com)
            if (map[com - 1] != 0) ports.emplace_back(com, ReadPort(com, attributes_.begin(), attributes_.end()));
        std::vector<Answers> again(ports.size());
        for (std::size_t i = ports.size(); i-- > 0;)
            again[i] = ReadPort(ports[i].first, attributes_.rbegin(), attributes_.rend());
        for (std::size_t i = 0; i < ports.size(); ++i) Reconcile(ports[i].first, ports[i].second, again[i]);
        capture_.rack = simserial::RackJson(RackOf(ports));
        return std::move(capture_);
    }

private:
    // The reported length when the request succeeded.
    std::optional<std::uint32_t> Send(const char* resource, ControlRequest request, const void* in,
                                      std::uint32_t inSize, std::vector<std::uint8_t>& out) {
        const auto code = static_cast<std::uint32_t>(request);
        U32 length = 0;
        const bool succeeded = entry_(resource, code, in, inSize, out.data(), static_cast<U32>(out.size()), &length) != 0;
        DriverExchange& exchange = capture_.exchanges.emplace_back();
        if (resource != nullptr) exchange.resource = resource;
        exchange.code = code;
        if (in != nullptr) exchange.attribute = static_cast<const char*>(in);
        exchange.succeeded = succeeded;
        exchange.output = out;
        exchange.length = length;
        if (!succeeded) return std::nullopt;
        if (request != ControlRequest::RequestListPorts) {
            lengthsReported_ = lengthsReported_ || length != 0;
            anyAttributeAnswered_ = true;
        }
        return length;
    }

    AttributeValue Read(const std::string& port, const AttributeRead& read) {
        std::array<char, SK_SERIAL_NAME_FIELD_SIZE> field{};
        std::strncpy(field.data(), read.name, field.size() - 1);
        // The module sends the board key with its terminator only, every
        // other name in its 64-byte field.
        const bool boardKey = std::strcmp(read.name, kAttributeUniqueId.name) == 0;
        const auto bareSize = static_cast<U32>(std::strlen(read.name) + 1);
        std::vector<std::uint8_t> out(read.request == ControlRequest::RequestGetU32 ? SK_SERIAL_U32_SIZE : SK_SERIAL_TEXT_SIZE, 0);
        if (!Send(port.c_str(), read.request, field.data(), boardKey ? bareSize : SK_SERIAL_NAME_FIELD_SIZE, out)) return {};
        if (read.request == ControlRequest::RequestGetU32)
            return {AttributeValue::Kind::Number, SkGetLittleEndianU32(out.data()), {}};
        return {AttributeValue::Kind::Text, 0, DriverText(out)};
    }

    template <class Iterator>
    Answers ReadPort(unsigned com, Iterator first, Iterator last) {
        const std::string port = "COM" + std::to_string(com);
        // In the module's order, whichever order they were asked in.
        Answers answers;
        for (const AttributeRead& read : attributes_) answers.emplace_back(read.name, AttributeValue{});
        for (Iterator read = first; read != last; ++read) *Find(answers, read->name) = Read(port, *read);
        return answers;
    }

    // Keeps an answer that either round had, and notes the reads that were
    // refused both times or answered differently.
    void Reconcile(unsigned com, Answers& first, const Answers& again) {
        const std::string port = "COM" + std::to_string(com);
        constexpr auto kSilent = AttributeValue::Kind::Silent;
        for (const AttributeRead& read : attributes_) {
            AttributeValue& kept = *Find(first, read.name);
            const AttributeValue& other = *Find(again, read.name);
            if (kept != other) capture_.orderDependent.push_back({port, read.name});
            if (kept.kind == kSilent) kept = other;
            if (kept.kind == kSilent) capture_.refused.push_back({port, read.name});
        }
    }

    // Ports that a detection puts on a board (a "KIV_Name" other than
    // "Built-In" and a "UniqueId") are grouped by their "UniqueId"; a board
    // carries the answers that all its ports give alike, each port the rest.
    // Every other port is a built-in one, with every answer of its own;
    // built-in ports answer "Built-In" unless they say otherwise.
    simserial::RackDescription RackOf(const std::vector<std::pair<unsigned, Answers>>& ports) const {
        const char* const boardName = kAttributeBoardName.name;
        const char* const boardKey = kAttributeUniqueId.name;
        simserial::RackDescription rack;
        std::vector<std::pair<std::uint32_t, std::vector<std::size_t>>> boards;  // by first port
        for (std::size_t i = 0; i < ports.size(); ++i) {
            const Answers& answers = ports[i].second;
            const bool onBoard = Answered(answers, boardName) && !IsBuiltInName(Find(answers, boardName)) &&
                                 Answered(answers, boardKey);
            if (!onBoard) {
                Answers own;
                for (const auto& item : answers)
                    if (item.first != boardName || !IsBuiltInName(&item.second)) own.push_back(item);
                rack.builtInPorts.push_back({ports[i].first, std::move(own)});
                continue;
            }
            const std::uint32_t id = Find(answers, boardKey)->number;
            auto board = boards.begin();
            while (board != boards.end() && board->first != id) ++board;
            if (board == boards.end()) board = boards.insert(board, {id, {}});
            board->second.push_back(i);
        }
        for (const auto& [id, members] : boards) {
            simserial::BoardDescription& board = rack.boards.emplace_back();
            for (const auto& item : ports[members.front()].second) {
                bool same = true;
                for (std::size_t member : members) {
                    const AttributeValue* value = Find(ports[member].second, item.first);
                    same = same && value != nullptr && *value == item.second;
                }
                if (same) board.attributes.push_back(item);
            }
            for (std::size_t member : members) {
                Answers own;
                for (const auto& item : ports[member].second)
                    if (Find(board.attributes, item.first) == nullptr) own.push_back(item);
                board.ports.push_back({ports[member].first, std::move(own)});
            }
        }
        // A driver that never wrote a length for an attribute it answered.
        rack.faults.reportsLength = !anyAttributeAnswered_ || lengthsReported_;
        return rack;
    }

    VySerialExpertControlRequestFn entry_;
    const std::vector<AttributeRead> attributes_ = CapturedAttributes();
    RackCapture capture_;
    bool lengthsReported_ = false;
    bool anyAttributeAnswered_ = false;
};

}  // namespace

RackCapture CaptureRack(VySerialExpertControlRequestFn entry) { return Capturer(entry).Run(); }

RackCapture CaptureInstalledDriver() {
    const std::string path = InstalledDriverPath();
    RackCapture unusable;
    unusable.status = kFail;
    HMODULE library = LoadLibraryA(kSerialDriverPath);
    if (library == nullptr) {
        unusable.failure = path + ": the serial driver cannot be loaded";
        return unusable;
    }
    const FARPROC entry = GetProcAddress(library, kSerialDriverEntryName);
    if (entry == nullptr) {
        FreeLibrary(library);
        unusable.failure = path + ": the serial driver lacks its entry " + kSerialDriverEntryName;
        return unusable;
    }
    RackCapture capture =
        CaptureRack(reinterpret_cast<VySerialExpertControlRequestFn>(reinterpret_cast<void (*)()>(entry)));
    FreeLibrary(library);
    return capture;
}
