#include "query_command.h"

#include <fmt/format.h>

#include "module_boards.h"
#include "store_tree.h"

namespace {

constexpr const char* kDetectsFirst =
    "The module keeps its inventory in process memory only, so this command first loads\n"
    "RACK.json into the simulated driver (with --installed-driver: uses the driver at the fixed\n"
    "path as it is) and runs a detection in the same process (into the store of --store when\n"
    "given, saved back afterwards).\n";

constexpr const char* kUndetectedPorts =
    "A port that the detection did not find (named otherwise than the detection names it:\n"
    "COM3, not com3 or COM03) is noted on standard error; the module's answer is printed all\n"
    "the same.\n";

// 1 and 0 as true and false; anything else as the byte it is.
std::string AnswerWord(std::uint8_t answer) {
    if (answer == 0) return "false";
    if (answer == 1) return "true";
    return fmt::format("0x{:02X}", answer);
}

}  // namespace

bool NoteWhetherDetected(HostSession& session, const std::string& port) {
    if (FindPortObject(session.Store(), port)) return true;
    fmt::print(stderr, "serialkiv-host: note: {} has no port {}; the module's answer follows\n",
               session.Files().rack.value_or("the installed driver"), port);
    return false;
}

int FinishPortQuestion(HostSession& session, const Report& report, const CommandResult& result, bool detected,
                       const std::string& call, HRESULT status) {
    return detected ? report.Finish(session, result, call, status) : report.FinishOnUndetectedPort(session, result, call, status);
}

nlohmann::ordered_json QueryResult::Json() const {
    nlohmann::ordered_json fields = {{"detection", DetectionJson(detection_)}};
    fields.update(AnswerJson());
    return fields;
}

std::string QueryResult::Text() const { return DetectionText(detection_) + AnswerText(); }

nlohmann::ordered_json ComparisonResult::AnswerJson() const {
    nlohmann::ordered_json fields = arguments_;
    fields["answer"] = answer_;
    fields["secondGreater"] = answer_ != 0;
    return fields;
}

std::string ComparisonResult::AnswerText() const { return fmt::format("{}: {}\n", call_, AnswerWord(answer_)); }

QueryCommand::QueryCommand(std::string name, std::string summary, const std::string& question, Ports ports)
    : Command(std::move(name), std::move(summary),
              question + kDetectsFirst + (ports == Ports::Named ? kUndetectedPorts : "")) {}

void QueryCommand::Declare(CommandLine& line) {
    DeclareStoreSession(line, session_, output_, [this](CommandLine& own) { DeclareArguments(own); });
}

int QueryCommand::Run() {
    HostSession session(session_.Files());
    const HostSession::Detection detection = session.Detect();
    const Report report(Name(), output_);
    if (Failed(detection.status)) return report.Finish(session, QueryResult(detection), "SerialKiv_DetectBoards", detection.status);
    return Ask(session, detection, report);
}

ComparisonCommand::ComparisonCommand(std::string name, std::string summary, const std::string& question, Ports ports,
                                     std::string call, std::string things)
    : QueryCommand(std::move(name), std::move(summary), question, ports), call_(std::move(call)), things_(std::move(things)) {}

void ComparisonCommand::DeclareArguments(CommandLine& line) {
    line.Argument("A", first_, "the first " + things_);
    line.Argument("B", second_, "the second " + things_);
}

int ComparisonCommand::Ask(HostSession& session, const HostSession::Detection& detection, const Report& report) {
    const Comparison comparison = Compare(session, first_, second_);
    const ComparisonResult result(detection, {{"first", comparison.first}, {"second", comparison.second}},
                                  fmt::format("{}({}, {})", call_, comparison.first, comparison.second), comparison.answer);
    return report.FinishAnswered(session, result);
}
