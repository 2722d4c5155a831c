// The simulated serial hardware: the library that holds the described rack,
// answers the driver's control requests and keeps a log of them. The thin
// driver library forwards its entry here; tests and hosts describe the rack
// and read the log through the same functions.
//
// Only plain C types and fixed buffers cross this boundary: on Windows every
// DLL carries its own C++ runtime.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#if defined(SIMSERIAL_BUILDING)
#define SIMSERIAL_API __declspec(dllexport)
#else
#define SIMSERIAL_API __declspec(dllimport)
#endif
#else
#define SIMSERIAL_API __attribute__((visibility("default")))
#endif

// The rack that the driver library answers for on its own: this file beside it.
#define SIMSERIAL_INSTALLED_RACK_FILE "serial-rack.json"

#define SIMSERIAL_RESOURCE_SIZE 64
#define SIMSERIAL_LOGGED_INPUT_SIZE 256

// One request as the driver received it.
struct SimSerialLogEntry {
    char resource[SIMSERIAL_RESOURCE_SIZE];  // cut to 63 characters; empty when hasResource is 0
    uint8_t hasResource;                     // 0 when the resource name was null
    uint8_t hadOutput;                       // 0 when the output address was null
    uint8_t hadLength;                       // 0 when the length address was null
    uint32_t code;
    uint32_t inSize;
    uint8_t input[SIMSERIAL_LOGGED_INPUT_SIZE];  // the first inSize bytes (at most 256); zero when input was null
    uint8_t hadInput;                            // 0 when the input address was null
    uint32_t outSize;
    int32_t result;  // what the driver answered: nonzero success, 0 failure
};

// What the caller's buffers held when request `index` returned: the answer
// the driver gave.
struct SimSerialLogAnswer {
    uint32_t outputSize;                         // bytes kept in output: outSize, at most 256; 0 without output
    uint8_t output[SIMSERIAL_LOGGED_INPUT_SIZE];
    uint8_t hadLength;                           // 0 when the length address was null
    uint32_t length;                             // what the length address held afterwards
};

struct SimSerialLoadCounts {
    uint32_t loads;    // times the driver library was mapped into the process
    uint32_t unloads;  // times it was taken out again
};

#ifdef __cplusplus
extern "C" {
#endif

// Answers one request in place of the rack: the entry's arguments, and its
// result (nonzero for success). `context` is the one given with it.
typedef int32_t (*SimSerialAnswerSource)(void* context, const char* resource, uint32_t code, const void* in,
                                         uint32_t inSize, void* out, uint32_t outSize, uint32_t* outLength);

// The driver's control request, with the entry's arguments.
SIMSERIAL_API int32_t SimSerial_ControlRequest(const char* resource, uint32_t code, const void* in, uint32_t inSize,
                                               void* out, uint32_t outSize, uint32_t* outLength);

// Called by the driver library when it is mapped and unmapped.
SIMSERIAL_API void SimSerial_NoteDriverLoaded(void);
SIMSERIAL_API void SimSerial_NoteDriverUnloaded(void);

// Replaces the rack with the JSON description `text` and forgets the log,
// the request numbers and the load counts. `sourceName` names the text in
// messages. Returns 1, or 0 with the reason in `message` (cut to its size)
// and the rack left as it was.
SIMSERIAL_API int32_t SimSerial_LoadRack(const char* text, const char* sourceName, char* message,
                                         uint32_t messageSize);
// The same with the description read from the file at `path`.
SIMSERIAL_API int32_t SimSerial_LoadRackFile(const char* path, char* message, uint32_t messageSize);

// From now on `source` answers every request instead of the rack (null:
// the rack answers again, its scripted faults included), and the log, the
// request numbers and the load counts start afresh. Requests are still
// logged. The source is called with the driver's lock held, so requests of
// several threads reach it one at a time.
SIMSERIAL_API void SimSerial_SetAnswerSource(SimSerialAnswerSource source, void* context);

// The rack file beside the driver library (serial-rack.json), named by the
// library each time it is mapped. As long as no program of the process has
// loaded a rack, the first request after that reads the file and loads it
// when its text differs from the one loaded last, so that the driver answers
// for it on its own: a missing file is an empty rack, one that cannot be
// read or is not valid fails every request. The log is kept, and request
// numbers count on from it.
SIMSERIAL_API void SimSerial_UseInstalledRackFile(const char* path);

// Checks the `size` bytes of a rack description at `text` without loading
// it, as strictly as a rack file is read (a NUL byte among them is refused):
// 1, or 0 with the reason in `message` as SimSerial_LoadRack gives it.
SIMSERIAL_API int32_t SimSerial_CheckRack(const char* text, uint32_t size, const char* sourceName, char* message,
                                          uint32_t messageSize);

// The answer to request `index`; 0 when there is no such entry.
SIMSERIAL_API int32_t SimSerial_GetLogAnswer(uint32_t index, struct SimSerialLogAnswer* answer);

// Entry `index` of the log (0 is the first request); 0 when there is no
// such entry.
SIMSERIAL_API int32_t SimSerial_GetLogEntry(uint32_t index, struct SimSerialLogEntry* entry);
SIMSERIAL_API void SimSerial_GetLoadCounts(struct SimSerialLoadCounts* counts);

#ifdef __cplusplus
}
#endif
