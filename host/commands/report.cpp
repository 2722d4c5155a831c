#include "report.h"

#include <cstdio>
#include <optional>

#include <fmt/format.h>

#include "host_error.h"
#include "shown_text.h"
#include "status_text.h"

// What a run adds to the command's result.
struct Report::Ending {
    std::optional<HRESULT> status;
    std::string failedCall;  // empty on success
    std::optional<std::vector<TraceEntry>> trace;
    // A module that keeps a reference to the store after its call returns
    // would leak it in a real host.
    std::vector<std::string> unbalanced;
};

namespace {

void Print(const std::string& text) {
    fmt::print(stdout, "{}", text);
    std::fflush(stdout);
}

}  // namespace

int Report::Finish(HostSession& session, const CommandResult& result, const std::string& call, HRESULT status) const {
    return Conclude(session, result, call, status);
}

int Report::FinishOnUndetectedPort(HostSession& session, const CommandResult& result, const std::string& call,
                                   HRESULT status) const {
    Conclude(session, result, call, status, false);
    return static_cast<int>(ExitStatus::Failed);
}

int Report::FinishAnswered(HostSession& session, const CommandResult& result) const {
    return Conclude(session, result, {}, std::nullopt);
}

int Report::Conclude(HostSession& session, const CommandResult& result, const std::string& call,
                     std::optional<HRESULT> status, bool runSucceeds) const {
    const bool failed = status && Failed(*status);
    Ending ending{status, failed ? call : std::string(), std::nullopt, {}};
    if (!failed && runSucceeds) session.SaveStore();
    if (output_.trace) ending.trace = session.Trace().Entries();
    ending.unbalanced = session.Store().UnbalancedReferences();
    const int exitStatus = Render(result, ending);
    if (failed) fmt::print(stderr, "serialkiv-host: {} failed: {}\n", call, StatusText(*status));
    return exitStatus;
}

int Report::Print(const CommandResult& result, std::optional<HRESULT> status) const {
    Ending ending;
    ending.status = status;
    return Render(result, ending);
}

int Report::Render(const CommandResult& result, const Ending& ending) const {
    if (output_.json) {
        nlohmann::ordered_json fields = {{"command", command_}};
        fields.update(result.Json());
        // A result without a status of its own was had without a failure.
        AddStatus(fields, ending.status.value_or(0));
        if (!ending.failedCall.empty()) fields["failed"] = ending.failedCall;
        if (!ending.unbalanced.empty()) fields["unbalancedReferences"] = ending.unbalanced;
        if (ending.trace) fields["trace"] = EntryJson(*ending.trace);
        ::Print(fields.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
    } else {
        std::string text;
        if (ending.trace) text += "Trace:\n" + EntryLines(*ending.trace);
        text += result.Text();
        if (ending.status) text += StatusLine(*ending.status);
        if (!ending.unbalanced.empty()) {
            text += "Warning: store references left unbalanced after the module's calls:\n";
            for (const std::string& line : ending.unbalanced) text += "  " + line + "\n";
        }
        // Names and texts in it come from racks and stores.
        ::Print(jsontext::ShownLines(text));
    }
    return ending.failedCall.empty() ? 0 : 1;
}

std::string StatusLine(HRESULT status) { return "Status: " + StatusText(status) + "\n"; }

void AddStatus(nlohmann::ordered_json& fields, HRESULT status) {
    fields["status"] = status;
    fields["statusHex"] = StatusHex(status);
    fields["statusName"] = StatusName(status);
}

std::string RequestsText(const std::vector<TraceEntry>& requests) {
    return "Driver requests:\n" + (requests.empty() ? std::string("  (none)\n") : EntryLines(requests));
}

std::string EntryLines(const std::vector<TraceEntry>& entries) {
    std::string lines;
    for (const TraceEntry& entry : entries) lines += "  " + entry.text + "\n";
    return lines;
}

nlohmann::ordered_json EntryJson(const std::vector<TraceEntry>& entries) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TraceEntry& entry : entries) list.push_back(entry.json);
    return list;
}
