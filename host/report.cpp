/*
 * Builds a command's result as text and as JSON side by side and brings it to standard output.
 * StartReport takes the output choices from the command line, the command adds its own fields and
 * text, and Finish or FinishAnswered closes the report. Closing adds the reference balance and
 * then the trace before PrintReport picks one of the two forms. Finish also decides by the status
 * whether the store is saved or an exception ends the command.
 */
#include "report.h"

#include <cstdio>

#include "driver_requests.h"
#include "host_error.h"
#include "status_text.h"

const OptionSyntax kModuleOption = {"module", 0, "PATH", "the module file (default: the one beside this program)"};
const OptionSyntax kStoreOption = {"store", 's', "FILE",
                                 "load the store from FILE when it exists and save it back after a successful run"};
const OptionSyntax kJsonOption = {"json", 'j', nullptr, "print the result as one JSON object"};
const OptionSyntax kTraceOption = {"trace", 't', nullptr,
                                   "list every driver request with its answer and every store call of the module, in order"};
// Declared with the same constant that InstalledDriverChosen looks up, so the option and its test
// cannot drift apart.
const OptionSyntax kInstalledDriverOption = {
    kInstalledDriverFlag, 0, nullptr,
    "use the driver installed at the fixed path as it is, instead of a rack (no RACK.json then)"};

namespace {

// Writes by length and not through a format string, so percent signs and zero bytes in the text
// come out unchanged.
void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Puts the trace in front of the text gathered so far, so it has to run after the other parts are
// added if it is to head the report. In JSON it is one more field at the end.
void AddTrace(Report& report, const HostSession& session) {
    if (!report.trace) return;
    const std::vector<TraceEntry> entries = session.Trace().Entries();
    report.data["trace"] = EntryJson(entries);
    report.text = "Trace:\n" + EntryLines(entries) + report.text;
}

// A module that keeps a reference to the store after its call returns
// would leak it in a real host.
void AddReferenceBalance(Report& report, HostSession& session) {
    const std::vector<std::string> unbalanced = session.Store().UnbalancedReferences();
    if (unbalanced.empty()) return;
    report.data["unbalancedReferences"] = unbalanced;
    report.text += "Warning: store references left unbalanced after the module's calls:\n";
    for (const std::string& line : unbalanced) report.text += "  " + line + "\n";
}

}  // namespace

void PrintReport(const Report& report) {
    if (report.json) {
        // With the replace handler, bytes that are not UTF-8 become U+FFFD; the default handler
        // would throw and the report would be lost.
        Print(report.data.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
    } else {
        Print(report.text);
    }
    // Pushes the report out before a failing command's message goes to standard error.
    std::fflush(stdout);
}

bool InstalledDriverChosen(const ParsedCommandLine& line) { return line.Flag(kInstalledDriverFlag); }

Report StartReport(const ParsedCommandLine& line, const std::string& command) {
    Report report;
    report.json = line.Flag(kJsonOption.name);
    report.trace = line.Flag(kTraceOption.name);
    // The JSON type keeps insertion order, so "command" is the first field printed.
    report.data["command"] = command;
    return report;
}

std::string StatusLine(HRESULT status) { return "Status: " + StatusText(status) + "\n"; }

void AddStatus(Report& report, HRESULT status) {
    report.data["status"] = status;
    report.data["statusHex"] = StatusHex(status);
    report.data["statusName"] = StatusName(status);
}

// Returns on success alone; after a failing status the caller's next lines do not run.
void Finish(Report& report, HostSession& session, const std::string& call, HRESULT status) {
    AddStatus(report, status);
    report.text += StatusLine(status);
    if (!Failed(status)) {
        FinishAnswered(report, session);
        return;
    }
    // The report is completed and printed before the throw, because the exception carries no more
    // than the one-line message. For a call named X that answered E_FAIL the message is "X failed:
    // 0x80004005 E_FAIL".
    report.data["failed"] = call;
    AddReferenceBalance(report, session);
    AddTrace(report, session);
    PrintReport(report);
    throw FailureError(call + " failed: " + StatusText(status));
}

void FinishAnswered(Report& report, HostSession& session) {
    // Saving comes first: if it throws, no report of success has been printed.
    session.SaveStore();
    AddReferenceBalance(report, session);
    AddTrace(report, session);
    PrintReport(report);
}

void AddDriverRequests(Report& report) {
    // With no requests the JSON gets an empty array, while the text says "(none)" to show that the
    // list was not forgotten.
    const std::vector<TraceEntry> requests = DriverRequestEntries();
    report.data["driverRequests"] = EntryJson(requests);
    report.text += "Driver requests:\n" + (requests.empty() ? std::string("  (none)\n") : EntryLines(requests));
}

std::string EntryLines(const std::vector<TraceEntry>& entries) {
    std::string lines;
    for (const TraceEntry& entry : entries) lines += "  " + entry.text + "\n";
    return lines;
}

nlohmann::ordered_json EntryJson(const std::vector<TraceEntry>& entries) {
    // Made an array explicitly, so that no entries give [] and not null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TraceEntry& entry : entries) list.push_back(entry.json);
    return list;
}

SessionFiles FilesOf(const ParsedCommandLine& line) {
    // The first argument is read when the rack is needed; at(0) throws if it is missing, so the
    // command line must have made sure of it. The store stays unset without --store.
    return {InstalledDriverChosen(line) ? std::nullopt : std::optional<std::string>(line.arguments.at(0)),
            line.Value(kStoreOption.name), line.Value(kModuleOption.name).value_or(DefaultModulePath())};
}
