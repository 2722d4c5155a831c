// How a command hands its result to the person or script that ran it: as
// text or as one JSON object on standard output, with the trace when asked,
// and a failing status as a one-line message on standard error.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "command_line.h"
#include "host_session.h"

struct Report {
    bool json = false;
    bool trace = false;
    nlohmann::ordered_json data = nlohmann::ordered_json::object();  // the result's fields
    std::string text;                                                // the result as people read it
};

// A report with the --json and --trace choices of the command line.
Report StartReport(const ParsedCommandLine& line, const std::string& command);

// "Status: 0x00000000 S_OK".
std::string StatusLine(HRESULT status);
void AddStatus(Report& report, HRESULT status);

// Adds the status to the report. On success: saves the session's store,
// then prints the report. On a failing status: prints the report, leaves
// the store file alone and throws a HostError naming `call`.
void Finish(Report& report, HostSession& session, const std::string& call, HRESULT status);

// The same for a result that has no status of its own.
void FinishAnswered(Report& report, HostSession& session);

// The requests that the simulated driver logged in this run, as
// "driverRequests" and as lines under "Driver requests:".
void AddDriverRequests(Report& report);

// Indented lines of `entries`, "  " before each.
std::string EntryLines(const std::vector<TraceEntry>& entries);
nlohmann::ordered_json EntryJson(const std::vector<TraceEntry>& entries);

// Prints the report on standard output, as text or JSON.
void PrintReport(const Report& report);

// Whether the command line asks for the installed driver instead of a rack.
bool InstalledDriverChosen(const ParsedCommandLine& line);

// The common options.
extern const OptionSyntax kModuleOption;
extern const OptionSyntax kStoreOption;
extern const OptionSyntax kJsonOption;
extern const OptionSyntax kTraceOption;
extern const OptionSyntax kInstalledDriverOption;

// The session that the command line names: the rack (none with
// --installed-driver), --store, --module.
SessionFiles FilesOf(const ParsedCommandLine& line);
