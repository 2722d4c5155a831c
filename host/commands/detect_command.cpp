// detect: one full detection on the described rack, and the store it leaves.
#include <optional>

#include "commands.h"
#include "common_options.h"
#include "module_boards.h"
#include "report.h"
#include "store_tree.h"

namespace {

// What one detection leaves to show. The tree is there only after a success, while the flag is
// filled either way.
struct DetectResult final : CommandResult {
    std::optional<std::string> rack;  // none for the installed driver
    std::optional<std::string> store;
    bool boardsChanged = false;
    std::optional<StoreTree> tree;  // none when the detection failed

    nlohmann::ordered_json Json() const override {
        // A missing rack or store is written as null, so both keys are present in every answer.
        // The tree's keys are merged in at the same level and are absent after a failure.
        nlohmann::ordered_json fields = {{"rack", rack ? nlohmann::ordered_json(*rack) : nullptr}, {"store", store ? nlohmann::ordered_json(*store) : nullptr},
                                         {"boardsChanged", boardsChanged}};
        if (tree) fields.update(StoreTreeJson(*tree));
        return fields;
    }

    std::string Text() const override {
        // Without a tree only the line about the boards is printed.
        return (tree ? StoreTreeText(*tree) : std::string()) + "Boards changed: " + (boardsChanged ? "yes" : "no") + "\n";
    }
};

class DetectCommand final : public Command {
public:
    DetectCommand()
        : Command("detect", "run a detection and show the store it leaves",
                  "Loads RACK.json into the simulated serial driver (with --installed-driver: uses the\n"
                  "driver at the fixed path as it is) and runs one detection\n"
                  "(SerialKiv_DetectBoards) into the store, under the store's parent object (made in\n"
                  "the store when it has none). Prints the store as a tree: the parent, the board\n"
                  "objects under it with their properties, and each board's port objects with theirs.\n"
                  "The store does not tie ports to boards: a port is shown under the board that\n"
                  "SerialKiv_PortFindBoard names for it, built-in ports under \"Ports on no board\".\n"
                  "Then whether the set of board objects changed, and the status.\n"
                  "\n"
                  "With --store, runs build on each other: a second detection of unchanged hardware\n"
                  "keeps the same board objects and reports no change. A failing detection leaves the\n"
                  "store file as it was.\n") {}

    void Declare(CommandLine& line) override { DeclareStoreSession(line, session_, output_); }

    int Run() override {
        // The constructor does all the loading, so a bad rack, store or module throws here, before
        // any detection.
        HostSession session(session_.Files());
        DetectResult result;
        // Taken from Files() and not from the option itself, because Files() gives none for the
        // installed driver where the option would be an empty string.
        result.rack = session_.Files().rack;
        result.store = session_.store;
        const HostSession::Detection detection = session.Detect();
        // Copied before the status is looked at. It is whatever the module wrote, or false when it
        // wrote nothing, as Detect starts from 0.
        result.boardsChanged = detection.boardsChanged;
        // The store is read as a tree only after a success. It has no tie from port to board, so
        // the reader is given a lookup that uses the module, which is why this must happen while
        // the session is alive.
        if (!Failed(detection.status))
            result.tree = ReadStoreTree(session.Store(), session.Parent(), ModuleBoardLookup(session.Module()));
        // A failing status is not thrown here; it goes to the report together with the partial
        // result.
        return Report(Name(), output_).Finish(session, result, "SerialKiv_DetectBoards", detection.status);
    }

private:
    SessionOptions session_;
    OutputOptions output_;
};

}  // namespace

std::unique_ptr<Command> MakeDetectCommand() { return std::make_unique<DetectCommand>(); }
