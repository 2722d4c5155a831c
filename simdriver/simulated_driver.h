// Answers control requests from the described rack, as the serial driver
// would, and keeps the log and the load counts that tests read back.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "rack.h"
#include "simserial.h"

namespace simserial {

class SimulatedDriver {
public:
    // Starts afresh: the new rack, an empty log, request numbers from 1 and
    // no loads counted.
    void Load(Rack rack);
    // Requests go to `source` until it is taken away with null; starts
    // afresh as Load does.
    void SetAnswerSource(SimSerialAnswerSource source, void* context);

    std::int32_t Request(const char* resource, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                         std::uint32_t outSize, std::uint32_t* outLength);

    void NoteLoaded();
    void NoteUnloaded();

    bool LogEntry(std::uint32_t index, SimSerialLogEntry& entry);
    SimSerialLoadCounts LoadCounts();

private:
    bool Answer(const char* resource, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                std::uint32_t outSize, std::uint32_t* outLength);
    bool ListPorts(void* out, std::uint32_t outSize, std::uint32_t* outLength) const;
    PortAttributes* PortNamed(const char* resource);
    void StartAfresh();

    std::mutex mutex_;
    Rack rack_;
    SimSerialAnswerSource source_ = nullptr;
    void* sourceContext_ = nullptr;
    std::vector<SimSerialLogEntry> log_;
    SimSerialLoadCounts counts_{};
};

// The one driver of the process.
SimulatedDriver& TheDriver();

}  // namespace simserial
