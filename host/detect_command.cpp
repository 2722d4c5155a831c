// detect: one full detection on the described rack, and the store it leaves.
#include "commands.h"
#include "host_session.h"
#include "module_boards.h"
#include "report.h"
#include "store_tree.h"

namespace {

int RunDetect(const ParsedCommandLine& line) {
    HostSession session(FilesOf(line));
    Report report = StartReport(line, "detect");
    report.data["rack"] = session.Files().rack ? nlohmann::ordered_json(*session.Files().rack) : nullptr;
    report.data["store"] = session.StorePath() ? nlohmann::ordered_json(*session.StorePath()) : nullptr;
    const HostSession::Detection detection = session.Detect();
    report.data["boardsChanged"] = detection.boardsChanged;
    if (!Failed(detection.status)) {
        const StoreTree tree = ReadStoreTree(session.Store(), session.Parent(), ModuleBoardLookup(session.Module()));
        report.data.update(StoreTreeJson(tree));
        report.text = StoreTreeText(tree);
    }
    report.text += std::string("Boards changed: ") + (detection.boardsChanged ? "yes" : "no") + "\n";
    Finish(report, session, "SerialKiv_DetectBoards", detection.status);
    return 0;
}

}  // namespace

Command DetectCommand() {
    return {{"detect", "RACK.json | --installed-driver", "run a detection and show the store it leaves",
             "Loads RACK.json into the simulated serial driver and runs one detection\n"
             "(SerialKiv_DetectBoards) into the store, under the store's parent object (made in\n"
             "the store when it has none). Prints the store as a tree: the parent, the board\n"
             "objects under it with their properties, and each board's port objects with theirs.\n"
             "The store does not tie ports to boards: a port is shown under the board that\n"
             "SerialKiv_PortFindBoard names for it, built-in ports under \"Ports on no board\".\n"
             "Then whether the set of board objects changed, and the status.\n"
             "\n"
             "With --store, runs build on each other: a second detection of unchanged hardware\n"
             "keeps the same board objects and reports no change. A failing detection leaves the\n"
             "store file as it was.\n",
             {kStoreOption, kJsonOption, kTraceOption, kInstalledDriverOption, kModuleOption}, 1, 1},
            RunDetect};
}
