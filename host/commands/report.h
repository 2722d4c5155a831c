// How a command hands its one result to the person or script that ran it:
// as text or as one JSON object on standard output, both rendered from the
// same result, with what every run adds (the status, the trace when asked,
// references the module left unbalanced), and a failing status as a
// one-line message on standard error.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common_options.h"
#include "host_session.h"

// What a command found out.
class CommandResult {
public:
    virtual ~CommandResult() = default;
    // The result's own fields, as one JSON object.
    virtual nlohmann::ordered_json Json() const = 0;
    // The same as people read it: lines ending in "\n".
    virtual std::string Text() const = 0;
};

class Report {
public:
    Report(std::string command, const OutputOptions& output) : command_(std::move(command)), output_(output) {}

    // The result with its status. On success the session's store is saved
    // first, then the result printed: 0. On a failing status the result is
    // printed, the store file left alone and `call` named on standard
    // error: 1.
    int Finish(HostSession& session, const CommandResult& result, const std::string& call, HRESULT status) const;
    // The same for a question about a port that the detection did not find:
    // the result is printed as usual, the store file left alone: 1.
    int FinishOnUndetectedPort(HostSession& session, const CommandResult& result, const std::string& call, HRESULT status) const;
    // The same for a result that has no status of its own.
    int FinishAnswered(HostSession& session, const CommandResult& result) const;
    // A result without a session, with its status when it has one of its
    // own (then shown in text too).
    int Print(const CommandResult& result, std::optional<HRESULT> status = std::nullopt) const;

private:
    struct Ending;
    // Saves the store unless `status` failed or the run does, then renders
    // the result with the session's trace and unbalanced references.
    int Conclude(HostSession& session, const CommandResult& result, const std::string& call,
                 std::optional<HRESULT> status, bool runSucceeds = true) const;
    int Render(const CommandResult& result, const Ending& ending) const;

    std::string command_;
    OutputOptions output_;
};

// "Status: 0x00000000 S_OK".
std::string StatusLine(HRESULT status);
// "status", "statusHex" and "statusName".
void AddStatus(nlohmann::ordered_json& fields, HRESULT status);

// Driver requests as lines under "Driver requests:".
std::string RequestsText(const std::vector<TraceEntry>& requests);

// Indented lines of `entries`, "  " before each.
std::string EntryLines(const std::vector<TraceEntry>& entries);
nlohmann::ordered_json EntryJson(const std::vector<TraceEntry>& entries);
