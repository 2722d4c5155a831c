#include "simulated_driver.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "contract/port_names.h"
#include "json_input.h"
#include "serialkiv/serial_driver.h"

namespace simserial {
namespace {

// The attribute name at the start of an input buffer: a NUL-terminated text
// within `size` bytes.
const char* NameIn(const void* in, std::uint32_t size) {
    // Without a terminator inside `size`, the later map lookup would read past the input. A size
    // of 0 finds none and so gives no name.
    if (in == nullptr || std::memchr(in, '\0', size) == nullptr) return nullptr;
    return static_cast<const char*>(in);
}

// A value of another kind counts as absent, so a number asked for as text fails just like an
// unknown name.
const AttributeValue* Find(const PortAttributes& attributes, const char* name, AttributeValue::Kind kind) {
    const auto found = attributes.find(name);
    return found != attributes.end() && found->second.kind == kind ? &found->second : nullptr;
}

// A text attribute, or one the port does not answer, cannot be set.
bool SetNumber(PortAttributes* port, const void* in, std::uint32_t inSize) {
    SkSetRecord record;
    if (port == nullptr || SkDecodeSetRecord(in, inSize, &record) == 0) return false;
    const auto known = port->find(record.name);
    if (known != port->end() && known->second.kind != AttributeValue::Kind::Number) return false;
    (*port)[record.name] = AttributeValue{AttributeValue::Kind::Number, record.value, {}};
    return true;
}

// The reads: `reported`, when the rack reports lengths, takes the length
// written.
bool GetNumber(const PortAttributes* port, const char* name, void* out, std::uint32_t outSize,
               std::uint32_t* reported) {
    if (port == nullptr || name == nullptr) return false;
    const AttributeValue* value = Find(*port, name, AttributeValue::Kind::Number);
    if (value == nullptr || out == nullptr || outSize < SK_SERIAL_U32_SIZE) return false;
    SkPutLittleEndianU32(static_cast<std::uint8_t*>(out), value->number);
    if (reported != nullptr) *reported = SK_SERIAL_U32_SIZE;
    return true;
}

bool GetText(const PortAttributes* port, const char* name, void* out, std::uint32_t outSize,
             std::uint32_t* reported) {
    if (port == nullptr || name == nullptr) return false;
    const AttributeValue* value = Find(*port, name, AttributeValue::Kind::Text);
    if (value == nullptr || out == nullptr) return false;
    // A text that does not fit goes out cut, without its terminator.
    const auto written = static_cast<std::uint32_t>(std::min<std::size_t>(value->text.size() + 1, outSize));
    std::memcpy(out, value->text.c_str(), written);
    if (reported != nullptr) *reported = written;
    return true;
}

// Must run before the request is answered, so that the log keeps the input even when the caller
// uses one buffer for input and output. The entry starts zeroed, which leaves a cut resource name
// terminated.
SimSerialLogEntry Logged(const char* resource, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                         std::uint32_t outSize, std::uint32_t* outLength) {
    SimSerialLogEntry entry{};
    entry.hasResource = resource != nullptr;
    if (resource != nullptr) std::strncpy(entry.resource, resource, sizeof entry.resource - 1);
    entry.code = code;
    entry.inSize = inSize;
    entry.hadInput = in != nullptr;
    if (in != nullptr) std::memcpy(entry.input, in, std::min<std::uint32_t>(inSize, sizeof entry.input));
    entry.hadOutput = out != nullptr;
    entry.outSize = outSize;
    entry.hadLength = outLength != nullptr;
    return entry;
}

// Runs after the answer and copies by outSize, not by the length reported, so bytes that the
// driver did not write are kept too, also for a failed request.
SimSerialLogAnswer AnswerIn(const void* out, std::uint32_t outSize, const std::uint32_t* outLength) {
    SimSerialLogAnswer answer{};
    if (out != nullptr) {
        answer.outputSize = std::min<std::uint32_t>(outSize, sizeof answer.output);
        std::memcpy(answer.output, out, answer.outputSize);
    }
    answer.hadLength = outLength != nullptr;
    if (outLength != nullptr) answer.length = *outLength;
    return answer;
}

}  // namespace

void SimulatedDriver::Load(Rack rack) {
    std::lock_guard lock(mutex_);
    rack_ = std::move(rack);
    // Never reset: from here on FollowInstalledRack leaves the rack alone, whatever file is named
    // later.
    rackLoaded_ = true;
    StartAfresh();
}

// Only notes the path; the file is read by the next request that the rack answers.
void SimulatedDriver::UseInstalledRackFile(std::string path) {
    std::lock_guard lock(mutex_);
    installed_.path = std::move(path);
    installed_.pending = true;
}

// Returns false when requests must fail because the installed file is unusable. The file is looked
// at once per naming, and later requests reuse that verdict.
bool SimulatedDriver::FollowInstalledRack() {
    if (rackLoaded_ || installed_.path.empty()) return true;
    if (installed_.pending) {
        installed_.pending = false;
        std::optional<std::string> text;
        bool readable = true;
        // A file whose presence cannot be told is tried, and found unreadable.
        std::error_code unknown;
        if (std::filesystem::exists(installed_.path, unknown) || unknown) {
            try {
                text = jsontext::ReadInputFile(installed_.path);
            } catch (const jsontext::JsonInputError&) {
                readable = false;
            }
        }
        // Unchanged text is not parsed again, so values set by requests survive a reload of the
        // driver library, and text found invalid stays invalid. A missing file is an empty
        // optional and compares equal to one missing before. After an unreadable file `read` is
        // false, which forces a fresh parse even of the same text.
        if (!readable) {
            installed_.usable = false;
        } else if (!installed_.read || text != installed_.text) {
            try {
                // When ParseRack throws, the assignment does not happen: rack_ keeps its old
                // content, but `usable` stops requests from being answered with it.
                rack_ = text ? ParseRack(*text, installed_.path) : Rack{};
                installed_.usable = true;
            } catch (const RackError&) {
                installed_.usable = false;
            }
        }
        installed_.read = readable;
        installed_.text = readable ? std::move(text) : std::nullopt;
    }
    return installed_.usable;
}

void SimulatedDriver::SetAnswerSource(SimSerialAnswerSource source, void* context) {
    std::lock_guard lock(mutex_);
    source_ = source;
    sourceContext_ = context;
    StartAfresh();
}

// Clearing the log also restarts the request numbers, which are derived from its size. The caller
// holds the lock.
void SimulatedDriver::StartAfresh() {
    log_.clear();
    counts_ = {};
}

std::int32_t SimulatedDriver::Request(const char* resource, std::uint32_t code, const void* in, std::uint32_t inSize,
                                      void* out, std::uint32_t outSize, std::uint32_t* outLength) {
    std::lock_guard lock(mutex_);
    SimSerialLogEntry entry = Logged(resource, code, in, inSize, out, outSize, outLength);
    if (source_ != nullptr) {
        entry.result = source_(sourceContext_, resource, code, in, inSize, out, outSize, outLength);
    } else {
        // The installed file may bring a new rack, whose scripted failures
        // count from this very request.
        const bool usable = FollowInstalledRack();
        // Failed requests are logged too and so take a number. With failRequests holding 2, the
        // first request leaves one entry, and the next gets 1 + 1 = 2 and fails.
        const auto number = static_cast<std::uint32_t>(log_.size() + 1);
        const bool scriptedFailure = rack_.faults.failRequests.count(number) != 0;
        // The order matters: Answer is not run for a scripted failure, so the output stays
        // untouched and a set request changes nothing.
        entry.result = usable && !scriptedFailure && Answer(resource, code, in, inSize, out, outSize, outLength) ? 1 : 0;
    }
    log_.push_back({entry, AnswerIn(out, outSize, outLength)});
    return entry.result;
}

bool SimulatedDriver::Answer(const char* resource, std::uint32_t code, const void* in, std::uint32_t inSize,
                             void* out, std::uint32_t outSize, std::uint32_t* outLength) {
    ControlRequest request{};
    if (!KnownControlRequest(code, request)) return false;
    std::uint32_t* reported = rack_.faults.reportsLength ? outLength : nullptr;
    switch (request) {
    case ControlRequest::RequestListPorts: return ListPorts(out, outSize, outLength);
    case ControlRequest::RequestGetU32: return GetNumber(PortNamed(resource), NameIn(in, inSize), out, outSize, reported);
    case ControlRequest::RequestGetText: return GetText(PortNamed(resource), NameIn(in, inSize), out, outSize, reported);
    case ControlRequest::RequestSetU32: return SetNumber(PortNamed(resource), in, inSize);
    }
    return false;
}

bool SimulatedDriver::ListPorts(void* out, std::uint32_t outSize, std::uint32_t* outLength) const {
    if (rack_.faults.listPortsFails || out == nullptr) return false;
    unsigned char map[SK_SERIAL_PRESENCE_MAP_SIZE] = {};
    for (unsigned com = 1; com <= kComNumbers; ++com) map[com - 1] = rack_.ports[com].has_value() ? 1 : 0;
    // A scripted length other than the map's still writes no more than the
    // caller's buffer holds; bytes past the map are zero.
    const std::uint32_t written = std::min(rack_.faults.listPortsLength, outSize);
    std::memset(out, 0, written);
    std::memcpy(out, map, std::min(written, SK_SERIAL_PRESENCE_MAP_SIZE));
    if (outLength != nullptr) *outLength = rack_.faults.listPortsLength;
    return true;
}

PortAttributes* SimulatedDriver::PortNamed(const char* resource) {
    const unsigned com = resource == nullptr ? 0 : ComNumberOfPortName(resource);
    return com != 0 && rack_.ports[com].has_value() ? &*rack_.ports[com] : nullptr;
}

void SimulatedDriver::NoteLoaded() {
    std::lock_guard lock(mutex_);
    ++counts_.loads;
}

// Counts restart with a new rack or source, so a library mapped before that and released after it
// shows 0 loads and 1 unload.
void SimulatedDriver::NoteUnloaded() {
    std::lock_guard lock(mutex_);
    ++counts_.unloads;
}

// Copies the entry out under the lock; for an index past the end, `entry` is left as it was.
bool SimulatedDriver::LogEntry(std::uint32_t index, SimSerialLogEntry& entry) {
    std::lock_guard lock(mutex_);
    if (index >= log_.size()) return false;
    entry = log_[index].entry;
    return true;
}

bool SimulatedDriver::LogAnswer(std::uint32_t index, SimSerialLogAnswer& answer) {
    std::lock_guard lock(mutex_);
    if (index >= log_.size()) return false;
    answer = log_[index].answer;
    return true;
}

SimSerialLoadCounts SimulatedDriver::LoadCounts() {
    std::lock_guard lock(mutex_);
    return counts_;
}

SimulatedDriver& TheDriver() {
    static SimulatedDriver* driver = new SimulatedDriver;  // outlives the driver library's last unload at exit
    return *driver;
}

}  // namespace simserial
