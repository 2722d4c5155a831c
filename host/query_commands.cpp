// The queries of the host's user interface. Each runs a detection first in
// the same process, since the module keeps its inventory in memory only.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "commands.h"
#include "host_error.h"
#include "host_session.h"
#include "module_boards.h"
#include "object_id_text.h"
#include "property_values.h"
#include "report.h"
#include "serialkiv/identifiers.h"
#include "store_names.h"

namespace {

constexpr const char* kDetectsFirst =
    "The module keeps its inventory in process memory only, so this command first loads\n"
    "RACK.json into the simulated driver (or, with --installed-driver, uses the driver at the\n"
    "fixed path as it is) and runs a detection in the same process (into the store of --store\n"
    "when given, saved back afterwards).\n";

// Shared by the four commands below, so an option added here appears in each of them; port-info
// puts one more in front.
std::vector<OptionSyntax> QueryOptions() {
    return {kStoreOption, kJsonOption, kTraceOption, kInstalledDriverOption, kModuleOption};
}

// A port that the detection did not find: the module still answers, but
// whoever asked should know that the rack (or the driver) lacks it.
void NoteIfAbsent(HostSession& session, const std::string& port) {
    // Widens each char to one UTF-16 unit so that it can be compared with the stored text. The
    // comparison is exact: "com3" does not match a stored "COM3".
    const std::u16string wanted(port.begin(), port.end());
    for (const ObjectId& id : session.Store().ObjectIds()) {
        // Objects without a port name yield no value and are passed over. The type is tested
        // before std::get, which would throw on a value that holds a number.
        const std::optional<memstore::PropertyValue> name = session.Store().Value(id, PropPortName);
        if (name && std::holds_alternative<std::u16string>(*name) && std::get<std::u16string>(*name) == wanted) return;
    }
    // Reached only when no object in the store matched. The note does not stop the command; the
    // caller goes on to ask the module.
    std::fprintf(stderr, "serialkiv-host: note: %s has no port %s; the module's answer follows\n",
                 session.Files().rack ? session.Files().rack->c_str() : "the installed driver", port.c_str());
}

// 1 and 0 as true and false; anything else as the byte it is.
std::string AnswerText(std::uint8_t answer) {
    if (answer == 0) return "false";
    if (answer == 1) return "true";
    // The high four bits pick the first digit and the low four the second: 42 is 2 and 10, so
    // "0x2A". Starting from a std::string matters, since adding a char to a literal would move the
    // pointer instead of appending.
    return "0x" + std::string(1, "0123456789ABCDEF"[answer >> 4]) + "0123456789ABCDEF"[answer & 15];
}

// Keeps the raw byte next to the boolean, so an answer other than 0 or 1 stays visible in the JSON
// although secondGreater shows it as true.
void AddAnswer(Report& report, const std::string& call, std::uint8_t answer) {
    report.data["answer"] = answer;
    report.data["secondGreater"] = answer != 0;
    report.text += call + ": " + AnswerText(answer) + "\n";
}

int RunFindBoard(const ParsedCommandLine& line) {
    const std::string& port = line.arguments[1];
    HostSession session(FilesOf(line));
    Report report = StartReport(line, "find-board");
    // Has to come before NoteIfAbsent and the question: the note looks the port up in the store
    // that the detection fills, and the module answers from the inventory it built.
    DetectFirst(session, report);
    NoteIfAbsent(session, port);
    report.data["port"] = port;
    ObjectId board{}, boardClass{};
    const HRESULT status = session.Module().portFindBoard(0, port.c_str(), &board, &boardClass);
    // On a failing status board and boardClass mean nothing, so the report keeps only the port and
    // the status goes to Finish.
    if (!Failed(status)) {
        const std::vector<ObjectId> boards = BoardsUnder(session.Store(), session.Parent());
        // Finds the board's place among the parent's boards to give it a number people can use.
        // The third board sits at offset 2 and is shown as "board 3", the same number that
        // compare-boards accepts. A board that is not in the list is printed without a number.
        const auto position = std::find_if(boards.begin(), boards.end(), [&](const ObjectId& id) { return SameObjectId(id, board); });
        // The name may be missing from the store: the JSON then holds null and the text leaves the
        // name out.
        const std::optional<memstore::PropertyValue> name = session.Store().Value(board, PropBoardName);
        report.data["board"] = memstore::ObjectIdText(board);
        report.data["boardClass"] = memstore::ObjectIdText(boardClass);
        report.data["boardName"] = name ? ValueJson(*name) : nullptr;
        report.text += "Board of " + port + ": " +
                       (position != boards.end() ? "board " + std::to_string(position - boards.begin() + 1) + " " : "") +
                       memstore::ObjectIdText(board) + (name ? " " + ValueText(*name) : "") + ", class " +
                       ClassName(boardClass) + " " + memstore::ObjectIdText(boardClass) + "\n";
    }
    Finish(report, session, "SerialKiv_PortFindBoard", status);
    return 0;
}

const OptionSyntax kLabelSizeOption = {"label-size", 0, "BYTES", "the size of the label buffer handed over (default 64)"};
constexpr U32 kDefaultLabelSize = 64;
constexpr U32 kLargestLabelSize = 65536;
// What the buffer holds before the call, to see whether the module wrote it.
constexpr char kUnwritten = '\x01';

int RunPortInfo(const ParsedCommandLine& line) {
    const std::string& port = line.arguments[1];
    const std::optional<std::string> sizeText = line.Value(kLabelSizeOption.name);
    // The limit caps the size the user can ask for, and with it the buffer allocated below;
    // without the option the size is 64.
    const auto labelSize =
        static_cast<U32>(sizeText ? ParseWholeNumber(*sizeText, "port-info: --label-size", kLargestLabelSize) : kDefaultLabelSize);

    HostSession session(FilesOf(line));
    Report report = StartReport(line, "port-info");
    DetectFirst(session, report);
    NoteIfAbsent(session, port);
    report.data["port"] = port;
    U32 maxBaudRate = 0;
    // One byte is the minimum even for size 0, so the module receives a pointer to real storage
    // while labelSize still tells it that there is no room.
    std::vector<char> label(std::max<U32>(labelSize, 1), kUnwritten);
    const HRESULT status = session.Module().portGetInfo(0, port.c_str(), &maxBaudRate, labelSize, label.data());
    if (!Failed(status)) {
        // Only the labelSize bytes offered to the module are examined. A written empty label
        // leaves a zero in the first byte, which differs from the filler and counts as written;
        // with size 0 there is nothing to examine and the answer is false.
        const bool written = std::any_of(label.begin(), label.begin() + labelSize, [](char c) { return c != kUnwritten; });
        // strnlen ends the text at the first zero or at labelSize, so a label without a terminator
        // cannot lead to a read past the buffer. The text is used only when written is true.
        const std::string text(label.data(), strnlen(label.data(), labelSize));
        report.data["maxBaudRate"] = maxBaudRate;
        report.data["labelSize"] = labelSize;
        report.data["labelWritten"] = written;
        report.data["label"] = written ? nlohmann::ordered_json(text) : nullptr;
        report.text += port + ": MaxBaudRate " + std::to_string(maxBaudRate) + ", label " +
                       (written ? QuotedText(text) : "not written (a buffer of " + std::to_string(labelSize) + " bytes)") + "\n";
    }
    Finish(report, session, "SerialKiv_PortGetInfo", status);
    return 0;
}

int RunComparePorts(const ParsedCommandLine& line) {
    const std::string& first = line.arguments[1];
    const std::string& second = line.arguments[2];
    HostSession session(FilesOf(line));
    Report report = StartReport(line, "compare-ports");
    DetectFirst(session, report);
    // Each port gets its own note, so two unknown names give two lines before the answer.
    NoteIfAbsent(session, first);
    NoteIfAbsent(session, second);
    report.data["first"] = first;
    report.data["second"] = second;
    // The order of the arguments carries the meaning: the question is whether the second port
    // comes after the first, so exchanging them asks the opposite.
    AddAnswer(report, "SerialKiv_IsSecondPortGreater(" + first + ", " + second + ")",
              session.Module().isSecondPortGreater(0, first.c_str(), second.c_str()));
    FinishAnswered(report, session);
    return 0;
}

// A board named on the command line: its number in the detect tree, or an
// object identifier of the store.
ObjectId BoardArgument(HostSession& session, const std::string& text) {
    // A leading brace alone decides the form. Other text, the empty one included, goes on to be
    // parsed as a number.
    if (!text.empty() && text[0] == '{') {
        const std::optional<ObjectId> id = memstore::ParseObjectIdText(text);
        if (!id) throw UsageError("compare-boards: '" + text + "' is no identifier {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
        // A well-formed identifier may still name nothing. Checking here gives a usage error that
        // quotes the argument, before the caller fetches the object to hand to the module.
        if (!session.Store().Contains(*id)) throw UsageError("compare-boards: the store holds no object " + text);
        return *id;
    }
    const std::vector<ObjectId> boards = BoardsUnder(session.Store(), session.Parent());
    const auto number = ParseWholeNumber(text, "compare-boards: board " + text, 0xFFFFFFFFu);
    // Numbers start at 1 and the vector at 0. With three boards, 0 and 4 are refused and 3 returns
    // boards[2]; refusing 0 first also keeps number - 1 from wrapping around.
    if (number < 1 || number > boards.size())
        throw UsageError("compare-boards: there is no board " + text + "; the parent holds " + std::to_string(boards.size()));
    return boards[number - 1];
}

int RunCompareBoards(const ParsedCommandLine& line) {
    HostSession session(FilesOf(line));
    Report report = StartReport(line, "compare-boards");
    DetectFirst(session, report);
    // Both arguments are resolved after the detection, because board numbers and identifiers are
    // looked up in the store as the detection left it.
    const ObjectId first = BoardArgument(session, line.arguments[1]);
    const ObjectId second = BoardArgument(session, line.arguments[2]);
    report.data["first"] = memstore::ObjectIdText(first);
    report.data["second"] = memstore::ObjectIdText(second);
    // The module is given the store's objects, while the report names them by identifier even when
    // the user typed a number, so the output stays clear if the numbering changes later.
    AddAnswer(report,
              "SerialKiv_IsSecondBoardGreater(" + memstore::ObjectIdText(first) + ", " + memstore::ObjectIdText(second) + ")",
              session.Module().isSecondBoardGreater(session.Store().Object(first), session.Store().Object(second)));
    FinishAnswered(report, session);
    return 0;
}

// Appends the shared paragraph on detection to a command's own help, so what must end in a newline
// for the blank line between the two to appear.
std::string Described(const char* what) { return std::string(what) + "\n" + kDetectsFirst; }

}  // namespace

Command FindBoardCommand() {
    return {{"find-board", "(RACK.json | --installed-driver) PORT", "the board object that carries a port (SerialKiv_PortFindBoard)",
             Described("Asks SerialKiv_PortFindBoard which board object carries PORT (COM3, say) and of which\n"
                       "class it is. A built-in port has no board: the module answers a failing status.\n"),
             QueryOptions(), 2, 2},
            RunFindBoard};
}

Command PortInfoCommand() {
    // QueryOptions returns a fresh vector, so inserting --label-size at the front affects this
    // command alone.
    std::vector<OptionSyntax> options = QueryOptions();
    options.insert(options.begin(), kLabelSizeOption);
    return {{"port-info", "(RACK.json | --installed-driver) PORT", "a port's maximum baud rate and label (SerialKiv_PortGetInfo)",
             Described("Asks SerialKiv_PortGetInfo for PORT's maximum baud rate and label. The module writes\n"
                       "the label only when it fits the buffer; the output says whether it did.\n"),
             options, 2, 2},
            RunPortInfo};
}

Command ComparePortsCommand() {
    return {{"compare-ports", "(RACK.json | --installed-driver) A B", "whether port B is listed after port A (SerialKiv_IsSecondPortGreater)",
             Described("Asks SerialKiv_IsSecondPortGreater whether port B is listed after port A (both named\n"
                       "like COM3).\n"),
             QueryOptions(), 3, 3},
            RunComparePorts};
}

Command CompareBoardsCommand() {
    return {{"compare-boards", "(RACK.json | --installed-driver) A B", "whether board B is listed after board A (SerialKiv_IsSecondBoardGreater)",
             Described("Asks SerialKiv_IsSecondBoardGreater whether board B is listed after board A. A board is\n"
                       "named by its number in the tree that detect prints (1, 2, ...) or by the identifier of\n"
                       "any object in the store.\n"),
             QueryOptions(), 3, 3},
            RunCompareBoards};
}
