#include "rack_capture.h"

#include <array>
#include <cstring>
#include <map>
#include <optional>

#include "host_error.h"

namespace {

constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
constexpr char kUniqueId[] = "UniqueId";
constexpr char kBuiltIn[] = "Built-In";

// Every attribute that is read, in the order of a detection's reads (port,
// then board), then the one that only the settings import reads. Each is
// read with the same request and input as the module sends.
const char* const kU32Attributes[] = {
    "ForceFifoEnable", "FifoRxMin",     "FifoRxMax",       "FifoRxDefault", "RxFIFO",    "FifoTxMin",
    "FifoTxMax",       "FifoTxDefault", "TxFIFO",          "TransceiverMode", "MaxBaudRate",
};
const char* const kBoardU32Attributes[] = {"SerialNumber", "NumberOfPorts", "SlotNumber", "ChassisNumber"};
const char* const kTextAttributes[] = {"Standard", "VYPortNumber", "BusType", "KIV_Name"};
const char* const kLaterTextAttributes[] = {"Isolation", "SerialControllerType"};

// A port's answers by attribute name, in the order they were read.
using Answers = nlohmann::ordered_json;

class Capturer {
public:
    explicit Capturer(VySerialExpertControlRequestFn entry) : entry_(entry) {}

    RackCapture Run() {
        std::vector<std::uint8_t> map(kPresenceMapSize, 0);
        const std::optional<std::uint32_t> length = Send(nullptr, SK_SERIAL_REQUEST_LIST_PORTS, nullptr, 0, map);
        if (!length || *length != kPresenceMapSize) {
            capture_.status = kFail;
            capture_.failure = !length ? "the driver's port list request failed"
                                       : "the driver answered the port list with " + std::to_string(*length) +
                                             " bytes, not " + std::to_string(kPresenceMapSize);
            return std::move(capture_);
        }
        std::vector<std::pair<unsigned, Answers>> ports;
        for (unsigned com = 1; com <= kPresenceMapSize; ++com)
            if (map[com - 1] != 0) ports.emplace_back(com, ReadPort(com));
        capture_.rack = RackOf(ports);
        return std::move(capture_);
    }

private:
    // The reported length when the request succeeded.
    std::optional<std::uint32_t> Send(const char* resource, std::uint32_t code, const void* in, std::uint32_t inSize,
                                      std::vector<std::uint8_t>& out) {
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
        if (code != SK_SERIAL_REQUEST_LIST_PORTS) lengthsReported_ = lengthsReported_ || length != 0;
        if (code != SK_SERIAL_REQUEST_LIST_PORTS) anyAttributeAnswered_ = true;
        return length;
    }

    void Read(const std::string& port, const char* name, std::uint32_t code, Answers& answers) {
        std::array<char, kAttributeNameSize> field{};
        std::strncpy(field.data(), name, field.size() - 1);
        // The module sends "UniqueId" with its terminator only, every other
        // name in its 64-byte field.
        const bool uniqueId = std::strcmp(name, kUniqueId) == 0;
        std::vector<std::uint8_t> out(code == SK_SERIAL_REQUEST_GET_U32 ? SK_SERIAL_U32_SIZE : kDriverTextSize, 0);
        if (!Send(port.c_str(), code, field.data(), uniqueId ? sizeof kUniqueId : kAttributeNameSize, out)) return;
        if (code == SK_SERIAL_REQUEST_GET_U32) {
            answers[name] = SkGetLittleEndianU32(out.data());
        } else {
            answers[name] = DriverTextJson(DriverText(out));
        }
    }

    Answers ReadPort(unsigned com) {
        const std::string port = "COM" + std::to_string(com);
        Answers answers = Answers::object();
        for (const char* name : kU32Attributes) Read(port, name, SK_SERIAL_REQUEST_GET_U32, answers);
        for (const char* name : kTextAttributes) Read(port, name, SK_SERIAL_REQUEST_GET_TEXT, answers);
        Read(port, kUniqueId, SK_SERIAL_REQUEST_GET_U32, answers);
        for (const char* name : kBoardU32Attributes) Read(port, name, SK_SERIAL_REQUEST_GET_U32, answers);
        for (const char* name : kLaterTextAttributes) Read(port, name, SK_SERIAL_REQUEST_GET_TEXT, answers);
        return answers;
    }

    // Ports that a detection puts on a board (a "KIV_Name" other than
    // "Built-In" and a "UniqueId") are grouped by their "UniqueId"; a board
    // carries the answers that all its ports give alike, each port the rest.
    // Every other port is a built-in one, with every answer of its own and
    // "KIV_Name": null when it gave none, since built-in ports answer
    // "Built-In" unless they say otherwise.
    nlohmann::ordered_json RackOf(const std::vector<std::pair<unsigned, Answers>>& ports) const {
        nlohmann::ordered_json builtIn = nlohmann::ordered_json::array();
        std::vector<std::pair<std::uint32_t, std::vector<std::size_t>>> boards;  // by first port
        for (std::size_t i = 0; i < ports.size(); ++i) {
            const Answers& answers = ports[i].second;
            const bool onBoard = answers.contains("KIV_Name") && answers["KIV_Name"] != kBuiltIn &&
                                 answers.contains(kUniqueId);
            if (!onBoard) {
                Answers own = answers;
                if (!own.contains("KIV_Name")) own["KIV_Name"] = nullptr;
                if (own["KIV_Name"] == kBuiltIn) own.erase("KIV_Name");
                builtIn.push_back(PortJson(ports[i].first, own));
                continue;
            }
            const std::uint32_t id = answers[kUniqueId].get<std::uint32_t>();
            auto board = boards.begin();
            while (board != boards.end() && board->first != id) ++board;
            if (board == boards.end()) board = boards.insert(board, {id, {}});
            board->second.push_back(i);
        }
        nlohmann::ordered_json boardList = nlohmann::ordered_json::array();
        for (const auto& [id, members] : boards) {
            Answers shared = ports[members.front()].second;
            for (std::size_t member : members) {
                for (auto item = shared.begin(); item != shared.end();) {
                    const Answers& answers = ports[member].second;
                    const bool same = answers.contains(item.key()) && answers[item.key()] == item.value();
                    item = same ? std::next(item) : shared.erase(item);
                }
            }
            nlohmann::ordered_json board;
            board["attributes"] = shared;
            board["ports"] = nlohmann::ordered_json::array();
            for (std::size_t member : members) {
                Answers own = Answers::object();
                for (const auto& item : ports[member].second.items())
                    if (!shared.contains(item.key())) own[item.key()] = item.value();
                board["ports"].push_back(PortJson(ports[member].first, own));
            }
            boardList.push_back(board);
        }
        nlohmann::ordered_json rack;
        rack["builtInPorts"] = builtIn;
        rack["boards"] = boardList;
        // A driver that never wrote a length for an attribute it answered.
        if (anyAttributeAnswered_ && !lengthsReported_) rack["driver"] = {{"reportsLength", false}};
        return rack;
    }

    static nlohmann::ordered_json PortJson(unsigned com, const Answers& own) {
        nlohmann::ordered_json port;
        port["com"] = com;
        if (!own.empty()) port["attributes"] = own;
        return port;
    }

    VySerialExpertControlRequestFn entry_;
    RackCapture capture_;
    bool lengthsReported_ = false;
    bool anyAttributeAnswered_ = false;
};

}  // namespace

RackCapture CaptureRack(VySerialExpertControlRequestFn entry) { return Capturer(entry).Run(); }

InstalledDriver::InstalledDriver() {
    HMODULE library = LoadLibraryA(kSerialDriverPath);
    if (library == nullptr) throw FailureError(std::string(kSerialDriverPath) + ": the serial driver cannot be loaded");
    const FARPROC entry = GetProcAddress(library, kSerialDriverEntryName);
    if (entry == nullptr) {
        FreeLibrary(library);
        throw FailureError(std::string(kSerialDriverPath) + ": the serial driver lacks its entry " +
                           kSerialDriverEntryName);
    }
    library_ = library;
    entry_ = reinterpret_cast<VySerialExpertControlRequestFn>(reinterpret_cast<void (*)()>(entry));
}

InstalledDriver::~InstalledDriver() { FreeLibrary(library_); }
