// The queries of the host's user interface. The module keeps its inventory
// in process memory only, so each query runs a detection first in the same
// process, then asks its question.
#pragma once

#include <string>

#include "command.h"
#include "common_options.h"
#include "host_session.h"
#include "report.h"

// Whether the detection found a port of that name: the store holds a port
// object named so (a detection removes those of ports it no longer finds).
// One that it did not find is noted on standard error, whatever its
// spelling: the module still answers (it may even take "COM03" for COM3),
// but whoever asked should know that the rack (or the installed driver)
// has no port of that name.
bool NoteWhetherDetected(HostSession& session, const std::string& port);

// Ends a question about one port: one that the detection did not find
// fails the run (exit status 1) whatever the module answered, so that a
// script sees the same status for every such port.
int FinishPortQuestion(HostSession& session, const Report& report, const CommandResult& result, bool detected,
                       const std::string& call, HRESULT status);

// A query's result: how the detection went, then the answer.
class QueryResult : public CommandResult {
public:
    explicit QueryResult(const HostSession::Detection& detection) : detection_(detection) {}

    nlohmann::ordered_json Json() const final;
    std::string Text() const final;

protected:
    // None while the query was not answered.
    virtual nlohmann::ordered_json AnswerJson() const { return nlohmann::ordered_json::object(); }
    virtual std::string AnswerText() const { return {}; }

private:
    HostSession::Detection detection_;
};

// A comparison's answer of one byte, 1 or 0 for true or false.
class ComparisonResult final : public QueryResult {
public:
    ComparisonResult(const HostSession::Detection& detection, nlohmann::ordered_json arguments, std::string call,
                     std::uint8_t answer)
        : QueryResult(detection), arguments_(std::move(arguments)), call_(std::move(call)), answer_(answer) {}

private:
    nlohmann::ordered_json AnswerJson() const override;
    std::string AnswerText() const override;

    nlohmann::ordered_json arguments_;
    std::string call_;
    std::uint8_t answer_;
};

class QueryCommand : public Command {
public:
    // Whether the command's arguments name ports, which the help then says
    // how they are looked for.
    enum class Ports { Named, None };

    QueryCommand(std::string name, std::string summary, const std::string& question, Ports ports);

    // RACK.json and the query's own arguments, then the session's options.
    void Declare(CommandLine& line) final;
    int Run() final;

protected:
    virtual void DeclareArguments(CommandLine& line) = 0;
    // Asks the question once the detection has succeeded.
    virtual int Ask(HostSession& session, const HostSession::Detection& detection, const Report& report) = 0;

private:
    SessionOptions session_;
    OutputOptions output_;
};

// A query whether B is listed after A.
class ComparisonCommand : public QueryCommand {
public:
    // `call` is the export asked; `things` what A and B name.
    ComparisonCommand(std::string name, std::string summary, const std::string& question, Ports ports, std::string call,
                      std::string things);

protected:
    struct Comparison {
        std::string first;   // A as the answer shows it
        std::string second;  // B likewise
        std::uint8_t answer;
    };
    virtual Comparison Compare(HostSession& session, const std::string& first, const std::string& second) = 0;

private:
    void DeclareArguments(CommandLine& line) final;
    int Ask(HostSession& session, const HostSession::Detection& detection, const Report& report) final;

    std::string call_;
    std::string things_;
    std::string first_;
    std::string second_;
};
