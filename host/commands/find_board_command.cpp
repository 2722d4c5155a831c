// find-board: which board object carries a port.
#include <algorithm>

#include <fmt/format.h>

#include "commands.h"
#include "object_id_text.h"
#include "property_values.h"
#include "query_command.h"
#include "serialkiv/identifiers.h"
#include "store_names.h"
#include "store_tree.h"

namespace {

// The module's answer, with what the store adds to it. The two identifiers come from the module;
// the name and number are looked up afterwards and may each be missing.
struct FoundBoard {
    ObjectId board{};
    ObjectId boardClass{};
    std::optional<memstore::PropertyValue> name;
    std::optional<std::size_t> number;  // the board's number in the detect tree
};

class FindBoardResult final : public QueryResult {
public:
    FindBoardResult(const HostSession::Detection& detection, std::string port, bool detected)
        : QueryResult(detection), port_(std::move(port)), detected_(detected) {}

    std::optional<FoundBoard> found;  // none when the module answered a failing status

private:
    nlohmann::ordered_json AnswerJson() const override {
        nlohmann::ordered_json fields = {{"port", port_}, {"portDetected", detected_}};
        // After a failing status the board keys are left out altogether. That differs from a board
        // without a name, whose boardName is present and null.
        if (!found) return fields;
        fields["board"] = memstore::ObjectIdText(found->board);
        fields["boardClass"] = memstore::ObjectIdText(found->boardClass);
        fields["boardName"] = found->name ? ValueJson(*found->name) : nullptr;
        return fields;
    }

    std::string AnswerText() const override {
        // With no board there is no answer line. Otherwise the number and the name appear only
        // when known, each bringing its own space, so the line has no gaps without them.
        if (!found) return {};
        return fmt::format("Board of {}: {}{}{}, class {} {}\n", port_,
                           found->number ? fmt::format("board {} ", *found->number) : std::string(),
                           memstore::ObjectIdText(found->board), found->name ? " " + ValueText(*found->name) : std::string(),
                           ClassName(found->boardClass), memstore::ObjectIdText(found->boardClass));
    }

    std::string port_;
    bool detected_;
};

class FindBoardCommand final : public QueryCommand {
public:
    FindBoardCommand()
        : QueryCommand("find-board", "the board object that carries a port (SerialKiv_PortFindBoard)",
                       "Asks SerialKiv_PortFindBoard which board object carries PORT (COM3, say) and of which\n"
                       "class it is. A built-in port has no board: the module answers a failing status.\n",
                       Ports::Named) {}

private:
    void DeclareArguments(CommandLine& line) override { line.Argument("PORT", port_, "the port, COM3 say"); }

    int Ask(HostSession& session, const HostSession::Detection& detection, const Report& report) override {
        // An undetected port does not stop the question. The flag is kept for the result and for
        // the closing step, which gets it along with the status.
        const bool detected = NoteWhetherDetected(session, port_);
        FindBoardResult result(detection, port_, detected);
        FoundBoard found;
        const HRESULT status = session.Module().portFindBoard(0, port_.c_str(), &found.board, &found.boardClass);
        // The two identifiers are used only after a success; otherwise result.found stays empty
        // and both output forms read that as no board.
        if (!Failed(status)) {
            const std::vector<ObjectId> boards = BoardsUnder(session.Store(), session.Parent());
            const auto position =
                std::find_if(boards.begin(), boards.end(), [&](const ObjectId& id) { return SameObjectId(id, found.board); });
            // Positions count from 0 and the tree from 1, so the second board in the list becomes
            // number 2. A board that is not under the parent keeps no number, and the answer still
            // names it by identifier.
            if (position != boards.end()) found.number = static_cast<std::size_t>(position - boards.begin()) + 1;
            found.name = session.Store().Value(found.board, PropBoardName);
            result.found = found;
        }
        // Called for success and failure alike, so the status reaches the user in both cases.
        return FinishPortQuestion(session, report, result, detected, "SerialKiv_PortFindBoard", status);
    }

    std::string port_;
};

}  // namespace

std::unique_ptr<Command> MakeFindBoardCommand() { return std::make_unique<FindBoardCommand>(); }
