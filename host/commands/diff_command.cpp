// diff: what differs between two racks or two stores, as a detection sees
// them.
#include <fmt/format.h>

#include "command_words.h"
#include "commands.h"
#include "common_options.h"
#include "diff_input.h"
#include "difference_output.h"
#include "host_error.h"
#include "report.h"

namespace {

// A thin wrapper that lets the common report print a Difference; both forms are made by the
// hostdiff functions.
struct DiffResult final : CommandResult {
    hostdiff::Difference difference;

    nlohmann::ordered_json Json() const override { return hostdiff::DifferenceJson(difference); }
    std::string Text() const override { return hostdiff::DifferenceText(difference); }
};

class DiffCommand final : public Command {
public:
    DiffCommand()
        : Command("diff", "what differs between two racks or two store files",
                  "Compares A with B, both rack descriptions or both store files of this tool (told\n"
                  "apart by their content), as a detection sees them: boards are matched by their\n"
                  "identity text (the UniqueId in lower-case hexadecimal and the KIV_Name), as the\n"
                  "module matches board objects to boards. In racks the ports are grouped into boards\n"
                  "by their UniqueId as the module groups them; a board with the same UniqueId and\n"
                  "another KIV_Name is renamed (a detection replaces its object). In stores ports are\n"
                  "matched by their name and other objects (the parent) by their class; a board object\n"
                  "whose identity text changed is renamed when it keeps its SlotNumber and SerialNumber.\n"
                  "Lists the boards added, removed, renamed and changed, the ports added, removed,\n"
                  "moved between boards and changed, and every value that changed with both values,\n"
                  "marking the refused reads that appeared or went (null in a rack; 0xFFFFFFFF, not\n"
                  "reported, in a store).\n"
                  "\n"
                  "Exit status: 0 the two are alike, 1 they differ (as diff(1)), 2 a bad command line,\n"
                  "3 a file that cannot be read, is not valid or of neither kind, or two files of\n"
                  "different kinds.\n") {}

    // Takes no rack, store, trace or module option, since two files are compared without running
    // the module. The order of the arguments matters: A is the side compared from, so a board
    // found only in B counts as added and one found only in A as removed.
    void Declare(CommandLine& line) override {
        line.Argument("A", first_, "the rack description or store file to compare from");
        line.Argument("B", second_, "the file to compare with, of the same kind");
        DeclareJson(line, output_);
    }

    int Run() override {
        DiffResult result;
        try {
            // The paths were typed as UTF-8 and are converted here, just before the files are
            // opened. Which kind the files are is settled inside DiffFiles, not by this command.
            result.difference = hostdiff::DiffFiles(FileCallPath(first_), FileCallPath(second_));
        } catch (const hostdiff::DiffInputError& bad) {
            // Turned into the host's own error type, so that a file that cannot be compared is
            // reported as a file error and is not mistaken for the exit status 1 of two differing
            // files.
            throw FileError(fmt::format("diff: {}", bad.what()));
        }
        // The value that Print returns is dropped on purpose of the next line: here the exit
        // status carries the outcome of the comparison, 0 for alike and 1 for different. A script
        // can thus test for a change without reading the output.
        Report(Name(), output_).Print(result);
        return result.difference.Equal() ? 0 : 1;
    }

private:
    std::string first_;
    std::string second_;
    OutputOptions output_;
};

}  // namespace

std::unique_ptr<Command> MakeDiffCommand() { return std::make_unique<DiffCommand>(); }
