// compare-boards: whether one board is listed after another.
#include <fmt/format.h>

#include "commands.h"
#include "host_error.h"
#include "object_id_text.h"
#include "query_command.h"
#include "store_tree.h"

namespace {

// A board named on the command line: its number in the detect tree, or an
// object identifier of the store.
ObjectId BoardArgument(HostSession& session, const std::string& text) {
    // A leading brace selects the identifier form, and everything else is read as a number. Empty
    // text is fine here, as text[0] is then the null character, and it goes on to the number
    // parser.
    if (text[0] == '{') {
        const std::optional<ObjectId> id = memstore::ParseObjectIdText(text);
        if (!id) throw UsageError(fmt::format("compare-boards: '{}' is no identifier {{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}}", text));
        // Checked here so that Compare looks up only objects the store holds. The object need not
        // be a board: any identifier in the store passes.
        if (!session.Store().Contains(*id)) throw UsageError("compare-boards: the store holds no object " + text);
        return *id;
    }
    // The numbers are positions in this list, so they hold only for the store as it is now; a
    // detection that adds or replaces boards can shift them.
    const std::vector<ObjectId> boards = BoardsUnder(session.Store(), session.Parent());
    const auto number = ParseWholeNumber(text, "compare-boards: board " + text, 0xFFFFFFFFu);
    // Numbers start at 1, so 0 is refused before the subtraction below could wrap. With three
    // boards, 3 picks boards[2] and 4 is an error.
    if (number < 1 || number > boards.size())
        throw UsageError(fmt::format("compare-boards: there is no board {}; the parent holds {}", text, boards.size()));
    return boards[number - 1];
}

class CompareBoardsCommand final : public ComparisonCommand {
public:
    CompareBoardsCommand()
        : ComparisonCommand("compare-boards", "whether board B is listed after board A (SerialKiv_IsSecondBoardGreater)",
                            "Asks SerialKiv_IsSecondBoardGreater whether board B is listed after board A. A board is\n"
                            "named by its number in the tree that detect prints (1, 2, ...) or by the identifier of\n"
                            "any object in the store; a number beyond the boards of the detection is refused.\n",
                            Ports::None, "SerialKiv_IsSecondBoardGreater",
                            "board: its number in the detect tree (1, 2, ...) or an object identifier {...}") {}

private:
    // Both arguments are resolved before the module is asked, so a bad second one stops the run
    // without a call. The result names the boards by identifier even when numbers were given,
    // which shows what a number stood for.
    Comparison Compare(HostSession& session, const std::string& firstText, const std::string& secondText) override {
        const ObjectId first = BoardArgument(session, firstText);
        const ObjectId second = BoardArgument(session, secondText);
        return {memstore::ObjectIdText(first), memstore::ObjectIdText(second),
                session.Module().isSecondBoardGreater(session.Store().Object(first), session.Store().Object(second))};
    }
};

}  // namespace

std::unique_ptr<Command> MakeCompareBoardsCommand() { return std::make_unique<CompareBoardsCommand>(); }
