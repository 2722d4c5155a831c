// The library's C functions. No exception leaves them: a request that goes
// wrong inside fails, a rack that cannot be read says why.
#include <cstdio>
#include <exception>

#include "rack.h"
#include "simulated_driver.h"
#include "simserial.h"

namespace {

// A null buffer or a size of 0 means that the caller wants no reason, and nothing is written.
// Otherwise the text is cut to fit with its terminator: "rack" in a buffer of 4 arrives as "rac".
void PutMessage(char* message, std::uint32_t size, const char* text) {
    if (message != nullptr && size > 0) std::snprintf(message, size, "%s", text);
}

// Runs `work`: 1, or 0 with the reason in `message`.
template <typename Work>
std::int32_t Attempt(Work work, const char* failure, char* message, std::uint32_t messageSize) {
    try {
        work();
        // Clears what an earlier failure may have left in a reused buffer.
        PutMessage(message, messageSize, "");
        return 1;
    } catch (const std::exception& error) {
        PutMessage(message, messageSize, error.what());
    } catch (...) {
        // Something thrown outside std::exception carries no text, so the caller's general wording
        // stands in for it.
        PutMessage(message, messageSize, failure);
    }
    return 0;
}

// `read` has to return before Load is entered, so reading and parsing happen without the driver's
// lock, and a description that throws leaves the rack, the log and the counts untouched.
template <typename ReadRack>
std::int32_t LoadWith(ReadRack read, char* message, std::uint32_t messageSize) {
    return Attempt([&] { simserial::TheDriver().Load(read()); }, "the rack could not be loaded", message, messageSize);
}

}  // namespace

extern "C" {

std::int32_t SimSerial_ControlRequest(const char* resource, std::uint32_t code, const void* in, std::uint32_t inSize,
                                      void* out, std::uint32_t outSize, std::uint32_t* outLength) {
    try {
        return simserial::TheDriver().Request(resource, code, in, inSize, out, outSize, outLength);
    } catch (...) {
        return 0;
    }
}

// Only the pointer `context` is handed on, so what it points to must stay valid until another
// source is set.
void SimSerial_SetAnswerSource(SimSerialAnswerSource source, void* context) {
    simserial::TheDriver().SetAnswerSource(source, context);
}

void SimSerial_NoteDriverLoaded(void) { simserial::TheDriver().NoteLoaded(); }
void SimSerial_NoteDriverUnloaded(void) { simserial::TheDriver().NoteUnloaded(); }

// The text ends at its first NUL, and a null text is parsed as an empty one.
std::int32_t SimSerial_LoadRack(const char* text, const char* sourceName, char* message, std::uint32_t messageSize) {
    const char* source = sourceName != nullptr ? sourceName : "rack";
    return LoadWith([&] { return simserial::ParseRack(text != nullptr ? text : "", source); }, message, messageSize);
}

std::int32_t SimSerial_LoadRackFile(const char* path, char* message, std::uint32_t messageSize) {
    return LoadWith([&] { return simserial::ReadRackFile(path != nullptr ? path : ""); }, message, messageSize);
}

void SimSerial_UseInstalledRackFile(const char* path) {
    try {
        simserial::TheDriver().UseInstalledRackFile(path != nullptr ? path : "");
    } catch (...) {
        // Without memory for the path the driver goes on as it was.
    }
}

// The string is built from `size`, so NUL bytes inside the text reach the parser instead of ending
// it. The parsed rack is dropped and the driver is not touched.
std::int32_t SimSerial_CheckRack(const char* text, std::uint32_t size, const char* sourceName, char* message,
                                 std::uint32_t messageSize) {
    const char* source = sourceName != nullptr ? sourceName : "rack";
    return Attempt([&] { simserial::ParseRack(text != nullptr ? std::string(text, size) : std::string(), source); },
                   "the rack could not be read", message, messageSize);
}

// The null test comes first because the driver's method takes a reference.
std::int32_t SimSerial_GetLogAnswer(std::uint32_t index, SimSerialLogAnswer* answer) {
    return answer != nullptr && simserial::TheDriver().LogAnswer(index, *answer) ? 1 : 0;
}

std::int32_t SimSerial_GetLogEntry(std::uint32_t index, SimSerialLogEntry* entry) {
    return entry != nullptr && simserial::TheDriver().LogEntry(index, *entry) ? 1 : 0;
}

void SimSerial_GetLoadCounts(SimSerialLoadCounts* counts) {
    if (counts != nullptr) *counts = simserial::TheDriver().LoadCounts();
}

}  // extern "C"
