// One subcommand of the reference host. It declares its arguments and
// options on its own part of the command line, bound to its members; once
// the line is parsed, Run does the work, prints the one result and returns
// the exit status. Failures that end a run early are thrown as HostError.
#pragma once

#include <string>

#include "command_line.h"

class Command {
public:
    // `summary` is the overview's line; `description` the body of the
    // command's --help.
    Command(std::string name, std::string summary, std::string description)
        : name_(std::move(name)), summary_(std::move(summary)), description_(std::move(description)) {}
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Summary() const { return summary_; }
    const std::string& Description() const { return description_; }

    virtual void Declare(CommandLine& line) = 0;
    virtual int Run() = 0;

private:
    std::string name_;
    std::string summary_;
    std::string description_;
};
