// compare-ports: whether one port is listed after another.
#include "commands.h"
#include "query_command.h"

namespace {

class ComparePortsCommand final : public ComparisonCommand {
public:
    ComparePortsCommand()
        : ComparisonCommand("compare-ports", "whether port B is listed after port A (SerialKiv_IsSecondPortGreater)",
                            "Asks SerialKiv_IsSecondPortGreater whether port B is listed after port A (both named\n"
                            "like COM3). The answer is a byte, true or false, and the run succeeds with it\n"
                            "either way.\n",
                            Ports::Named, "SerialKiv_IsSecondPortGreater", "port, COM3 say") {}

private:
    // The answers of the two checks are not used here: a port that was not detected is still put
    // to the module, and the comparison goes ahead. The names are passed as typed, in the order of
    // the command line, and that order matters because the question is whether the second comes
    // after the first.
    Comparison Compare(HostSession& session, const std::string& first, const std::string& second) override {
        NoteWhetherDetected(session, first);
        NoteWhetherDetected(session, second);
        return {first, second, session.Module().isSecondPortGreater(0, first.c_str(), second.c_str())};
    }
};

}  // namespace

std::unique_ptr<Command> MakeComparePortsCommand() { return std::make_unique<ComparePortsCommand>(); }
