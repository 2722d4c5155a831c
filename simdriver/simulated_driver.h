// Answers control requests from the described rack, as the serial driver
// would, and keeps the log and the load counts that tests read back.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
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

    // The rack file to answer for while no rack was loaded; read at the next
    // request.
    void UseInstalledRackFile(std::string path);

    void NoteLoaded();
    void NoteUnloaded();

    bool LogEntry(std::uint32_t index, SimSerialLogEntry& entry);
    bool LogAnswer(std::uint32_t index, SimSerialLogAnswer& answer);
    SimSerialLoadCounts LoadCounts();

private:
    bool Answer(const char* resource, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                std::uint32_t outSize, std::uint32_t* outLength);
    bool ListPorts(void* out, std::uint32_t outSize, std::uint32_t* outLength) const;
    PortAttributes* PortNamed(const char* resource);
    void StartAfresh();
    // Brings the rack in line with the installed rack file, when no rack was
    // loaded; false when that file cannot be used.
    bool FollowInstalledRack();

    struct LoggedRequest {
        SimSerialLogEntry entry;
        SimSerialLogAnswer answer;
    };

    std::mutex mutex_;
    Rack rack_;
    SimSerialAnswerSource source_ = nullptr;
    void* sourceContext_ = nullptr;
    std::vector<LoggedRequest> log_;
    bool rackLoaded_ = false;  // a program loaded a rack: the installed file is not looked at
    struct InstalledRack {
        std::string path;
        bool pending = false;             // read the file at the next request
        bool read = false;                // read at least once
        std::optional<std::string> text;  // as read last; none when there was no file
        bool usable = true;
    } installed_;
    SimSerialLoadCounts counts_{};
};

// The one driver of the process.
SimulatedDriver& TheDriver();

}  // namespace simserial
