/*
 * Collects what is wrong in a RackReport into one list of problems, each tied to the page element
 * it concerns. ReportProblems makes a ProblemList for a single Collect call: the constructor
 * prepares board headings and port anchors, the checks append to problems_ through Add, and a
 * stable sort then groups the result by kind. The checks are mostly independent, but
 * PortsOnNoBoard must run before the pass over the shown answers, because it notes in explained_
 * which failed name reads it has already reported.
 */
#include "report_problems.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "report_facts.h"
#include "contract/driver_attributes.h"

namespace {

// One attribute's answer where the page shows it: a board's own attribute
// once under its board, any other under each port that answered it.
struct ShownAnswer {
    // These are references into the report and into locals of EachShownAnswer, so they hold during
    // the visit and no longer. A visitor that keeps something must copy it, as Add does by taking
    // strings by value.
    const std::string& subject;
    const std::string& anchor;
    const std::string& attribute;
    const AttributeAnswer& answer;
};

// Good for one Collect: the list is moved out at the end. The report is held by reference and has
// to outlive the object.
class ProblemList {
public:
    // emplace keeps the first entry for a name, so if two ports share a name, the anchor of the
    // earlier one is used, and ports on boards come before ports on none.
    explicit ProblemList(const RackReport& report) : report_(report) {
        for (std::size_t i = 0; i < report.boards.size(); ++i) {
            boardHeadings_.push_back(BoardHeading(report.boards[i]));
            for (const ReportPort& port : report.boards[i].ports) portAnchors_.emplace(port.name, port.anchor);
        }
        for (const ReportPort& port : report.portsOnNoBoard) portAnchors_.emplace(port.name, port.anchor);
    }

    std::vector<Problem> Collect() {
        DetectionFailures();
        SharedIdentities();
        BoardCounts();
        EmptyTexts();
        PortsOnNoBoard();
        // Has to follow PortsOnNoBoard. If it ran earlier, explained_ would still be empty and a
        // refused board name would be listed twice, as a port on no board and as a refused read.
        EachShownAnswer([this](const ShownAnswer& shown) { AnswerProblems(shown); });
        FifoLimits();
        // A fault without a port concerns the driver as a whole and gets that as its subject. A
        // port name that the report does not hold leads to the detection's anchor.
        for (const ScriptedFault& fault : report_.scriptedFaults)
            Add(ProblemKind::ScriptedFault, AnchorOfPort(fault.port), fault.port.empty() ? "driver" : fault.port, fault.what);
        // Difference anchors count from 1, as board anchors do, hence i + 1.
        if (report_.store)
            for (std::size_t i = 0; i < report_.store->differences.size(); ++i) {
                const StoreDifference& difference = report_.store->differences[i];
                Add(ProblemKind::StoreDifference, DifferenceAnchor(i + 1), difference.subject,
                    difference.detail.empty() ? difference.change : difference.change + ": " + difference.detail);
            }
        // The order of the enumerators in ProblemKind is the order of the list, so moving one
        // there moves its group here. The sort must be stable: within a kind, the problems stay in
        // the order in which the checks added them.
        std::stable_sort(problems_.begin(), problems_.end(),
                         [](const Problem& a, const Problem& b) { return a.kind < b.kind; });
        // The move is needed because problems_ is a member, which a plain return would copy.
        return std::move(problems_);
    }

private:
    void Add(ProblemKind kind, std::string anchor, std::string subject, std::string text) {
        problems_.push_back({kind, std::move(anchor), std::move(subject), std::move(text)});
    }

    // Falls back to the detection's anchor, so a problem with an unknown port still points at
    // something.
    std::string AnchorOfPort(const std::string& name) const {
        const auto found = portAnchors_.find(name);
        return found == portAnchors_.end() ? kDetectionAnchor : found->second;
    }

    // The first port of the report that a failure line names, by a word "COMn".
    std::string PortNamedIn(const std::string& failure) const {
        // Takes the whole run of digits, so a line about COM12 is not matched to COM1. In "open
        // COM12 failed", at is 5 and end is 10, which cuts out "COM12". If the digits reach the
        // end of the line, end is npos and the rest is taken. "COM" without digits, or a port the
        // report does not hold, sends the search on to the next place.
        for (std::size_t at = failure.find("COM"); at != std::string::npos; at = failure.find("COM", at + 1)) {
            const std::size_t end = failure.find_first_not_of("0123456789", at + 3);
            const std::string name = failure.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (name.size() > 3 && portAnchors_.count(name) != 0) return name;
        }
        return {};
    }

    // A failed detection without failure lines still yields one problem, made from its status.
    // With failure lines there is one problem per line, placed at the port the line names, or at
    // the detection if it names none.
    void DetectionFailures() {
        if (report_.outcome.succeeded) return;
        if (report_.outcome.failures.empty())
            Add(ProblemKind::DetectionFailed, kDetectionAnchor, "detection",
                "the detection answered " + report_.outcome.status);
        for (const std::string& failure : report_.outcome.failures) {
            const std::string port = PortNamedIn(failure);
            Add(ProblemKind::DetectionFailed, port.empty() ? std::string(kDetectionAnchor) : AnchorOfPort(port),
                port.empty() ? "detection" : port, failure);
        }
    }

    // Takes positions in report_.boards and joins the quoted headings as a sentence would: two
    // boards give "A" and "B", three give "A", "B" and "C". The test for the last item comes
    // before the comma, so the final separator is the word.
    std::string Headings(const std::vector<std::size_t>& boards) const {
        std::string text;
        for (std::size_t i = 0; i < boards.size(); ++i)
            text += (i == 0 ? "" : i + 1 == boards.size() ? " and " : ", ") + ("\"" + boardHeadings_[boards[i]] + "\"");
        return text;
    }

    // Boards of the rack that the module takes for one, boards that the
    // page heads alike, and boards in one place.
    void SharedIdentities() {
        // Compares the boards on the page with the boards of the rack. If ports of rack boards 1
        // and 3 all answer UniqueId 255, the set becomes {1, 3} and the text says that 2 boards of
        // the rack answer it.
        std::map<std::uint32_t, std::pair<std::size_t, std::set<std::size_t>>> byUniqueId;  // first board shown, rack boards
        std::map<std::string, std::vector<std::size_t>> byHeading;
        std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::size_t>> byPlace;
        for (std::size_t i = 0; i < report_.boards.size(); ++i) {
            const ReportBoard& board = report_.boards[i];
            for (const ReportPort& port : board.ports) {
                const AttributeAnswer* id = FindAnswer(port.answers, kAttributeUniqueId.name);
                const auto rackBoard = report_.rackBoardOfPort.find(port.name);
                // A port counts when its id is a number and the report knows its rack board;
                // without such a mapping, nothing is found by this check.
                if (!IsNumber(id) || rackBoard == report_.rackBoardOfPort.end()) continue;
                // try_emplace leaves an existing entry alone, so the position of the first page
                // board with this id is kept. The binding is a reference, so the insert below
                // changes the set inside the map.
                auto& [first, rackBoards] = byUniqueId.try_emplace(id->number, i, std::set<std::size_t>{}).first->second;
                rackBoards.insert(rackBoard->second);
            }
            // Boards with an empty name are left out, since they would otherwise be reported as
            // sharing a heading.
            if (!board.displayName.empty()) byHeading[board.displayName].push_back(i);
            const auto chassis = Place(board, kAttributeChassisNumber.name);
            const auto slot = Place(board, kAttributeSlotNumber.name);
            // Both numbers are needed: two boards that share a chassis but do not report a slot
            // are not known to be in one place.
            if (chassis && slot) byPlace[{*chassis, *slot}].push_back(i);
        }
        for (const auto& [id, boards] : byUniqueId) {
            // The set holds rack boards, not ports, so the eight ports of one board with the same
            // id count as one and are no problem.
            if (boards.second.size() < 2) continue;
            std::string numbers;
            for (const std::size_t number : boards.second) numbers += (numbers.empty() ? "" : ", ") + std::to_string(number);
            Add(ProblemKind::SharedIdentity, BoardAnchor(boards.first + 1), boardHeadings_[boards.first],
                fmt::format("{} boards of the rack (its boards {}) answer UniqueId {} (0x{:X}): the module makes one board of "
                            "their ports",
                            boards.second.size(), numbers, id, id));
        }
        for (const auto& [heading, boards] : byHeading)
            if (boards.size() > 1)
                Add(ProblemKind::SharedIdentity, BoardAnchor(boards.front() + 1), heading,
                    fmt::format("{} boards have this heading", boards.size()));
        // One problem per place, put at the first board there; the text lists the headings of all
        // the boards involved.
        for (const auto& [place, boards] : byPlace)
            if (boards.size() > 1)
                Add(ProblemKind::SharedIdentity, BoardAnchor(boards.front() + 1), boardHeadings_[boards.front()],
                    fmt::format("{} boards answer Chassis {}, Slot {}: {}", boards.size(), place.first, place.second,
                                Headings(boards)));
    }

    // Tests two facts about each board: whether its UniqueId is the value for "not reported", and
    // whether its own port count matches what was found.
    void BoardCounts() {
        for (std::size_t i = 0; i < report_.boards.size(); ++i) {
            const ReportBoard& board = report_.boards[i];
            if (IsNotReportedNumber(BoardAnswer(board, kAttributeUniqueId.name)))
                Add(ProblemKind::UnreportedUniqueId, BoardAnchor(i + 1), boardHeadings_[i],
                    fmt::format("its UniqueId is {0} (0x{0:X}), the value that stands for one not reported",
                                SK_ATTRIBUTE_NOT_REPORTED));
            const AttributeAnswer* count = BoardAnswer(board, kAttributeNumberOfPorts.name);
            // The not-reported value is excluded because it is no count and would differ from any
            // real number of ports; AnswerProblems lists it instead. A board that reports 8 while
            // 4 ports were found on it gives a problem, and a refused count gives none here.
            if (IsNumber(count) && !IsNotReportedNumber(count) && count->number != board.ports.size())
                Add(ProblemKind::PortCount, BoardAnchor(i + 1), boardHeadings_[i],
                    fmt::format("it reports {} ports, the detection found {} on it", count->number, board.ports.size()));
        }
    }

    void EmptyTexts() {
        // Board names and identities are checked only if hardwareOfRack is not set, while the port
        // names further down are checked in either case.
        if (!report_.hardwareOfRack)
            for (std::size_t i = 0; i < report_.boards.size(); ++i) {
                const ReportBoard& board = report_.boards[i];
                // The case of both being empty has to come first, or the test of the name alone
                // would catch it and the identity would go unmentioned. Null means that neither is
                // empty.
                const char* empty = board.displayName.empty() && board.identity.empty() ? "its name and its identity are"
                                    : board.displayName.empty()                         ? "its name is"
                                    : board.identity.empty()                            ? "its identity is"
                                                                                        : nullptr;
                if (empty != nullptr) Add(ProblemKind::EmptyText, BoardAnchor(i + 1), boardHeadings_[i], std::string(empty) + " empty");
            }
        // The port's own name is empty here, so a fixed subject takes its place and the anchor
        // leads to the right element.
        EachPort([this](const ReportPort& port) {
            if (port.name.empty()) Add(ProblemKind::EmptyText, port.anchor, "(no name)", "the port object has no name");
        });
    }

    // A port the module puts on no board is one that answers "Built-In"
    // for its board name, or whose board name it could not read.
    void PortsOnNoBoard() {
        for (const ReportPort& port : report_.portsOnNoBoard) {
            const AttributeAnswer* name = FindAnswer(port.answers, kAttributeBoardName.name);
            // A port that answers the built-in name belongs on no board, so it is no problem and
            // is skipped.
            if (name != nullptr && name->kind == AttributeAnswer::Kind::Text && name->text == SK_BUILT_IN_BOARD_NAME) continue;
            std::string why;
            // Three reasons are told apart: no read at all, a text that names a board without an
            // object, and a read that gave no text. The last alone enters explained_, since the
            // other two leave no failed read to report again.
            if (name == nullptr) {
                why = "the detection never read its KIV_Name";
            } else if (name->kind == AttributeAnswer::Kind::Text) {
                why = "its KIV_Name answers a board, yet no board object carries it";
            } else {
                why = fmt::format("its KIV_Name read was {}, which the module takes for \"{}\"", AnswerWord(*name),
                                  SK_BUILT_IN_BOARD_NAME);
                // The address serves as the key, so EachShownAnswer must walk the same vector by
                // reference; a copy of the port would not be found.
                explained_.insert(&port);
            }
            Add(ProblemKind::PortOnNoBoard, port.anchor, port.name, why);
        }
    }

    // The words complete the phrase "read was ..." in PortsOnNoBoard, which handles Text before it
    // calls this.
    static const char* AnswerWord(const AttributeAnswer& answer) {
        switch (answer.kind) {
            case AttributeAnswer::Kind::Refused: return "refused";
            case AttributeAnswer::Kind::NotReported: return "not reported";
            case AttributeAnswer::Kind::OrderDependent: return "failed by its request number";
            case AttributeAnswer::Kind::NotAsked: return "not answered in the capture";
            default: return "answered";
        }
    }

    // A UniqueId with the not-reported value is left out here because BoardCounts gives it a kind
    // of its own. For a cut text the message names one byte less than the buffer size, since the
    // last byte goes to the terminator.
    void AnswerProblems(const ShownAnswer& shown) {
        const AttributeAnswer& answer = shown.answer;
        if (answer.kind == AttributeAnswer::Kind::Refused)
            Add(ProblemKind::ReadRefused, shown.anchor, shown.subject, fmt::format("the read of {} was refused", shown.attribute));
        if (answer.kind == AttributeAnswer::Kind::Text && answer.cut)
            Add(ProblemKind::CutText, shown.anchor, shown.subject,
                fmt::format("{} filled all {} bytes without a terminator: the module keeps {}", shown.attribute,
                            SK_SERIAL_TEXT_SIZE, SK_SERIAL_TEXT_SIZE - 1));
        if (IsNotReportedNumber(&answer) && shown.attribute != kAttributeUniqueId.name)
            Add(ProblemKind::NotReportedNumber, shown.anchor, shown.subject,
                fmt::format("{0} answers {1} (0x{1:X}), the value that stands for one not reported, as a number",
                            shown.attribute, answer.number));
    }

    void FifoLimits() {
        EachPort([this](const ReportPort& port) {
            for (const FifoAttributes* fifo : {&kReceiveFifo, &kTransmitFifo}) {
                // The dereferences below rely on the side being other than Within only when the
                // setting and the limit in question are both numbers. With a most of 14 and a
                // setting of 16, the text ends "16 is above the most it reported, 14".
                const LimitSide side = SettingAgainstLimits(port.answers, *fifo);
                if (side == LimitSide::Within) continue;
                const bool below = side == LimitSide::BelowLeast;
                Add(ProblemKind::OutsideLimits, port.anchor, port.name,
                    fmt::format("{} {} is {} the {} it reported, {}", fifo->setting, FindAnswer(port.answers, fifo->setting)->number,
                                below ? "below" : "above", below ? "least" : "most",
                                FindAnswer(port.answers, below ? fifo->least : fifo->most)->number));
            }
        });
    }

    // Visits the ports on boards first and those on none last, the same order in which the
    // constructor takes them.
    template <class Visit>
    void EachPort(const Visit& visit) const {
        for (const ReportBoard& board : report_.boards)
            for (const ReportPort& port : board.ports) visit(port);
        for (const ReportPort& port : report_.portsOnNoBoard) visit(port);
    }

    template <class Visit>
    void EachShownAnswer(const Visit& visit) const {
        for (std::size_t i = 0; i < report_.boards.size(); ++i) {
            const ReportBoard& board = report_.boards[i];
            const std::string anchor = BoardAnchor(i + 1);
            // Remembers which board attributes have been visited for this board. insert reports
            // true the first time alone, so a board attribute refused on four ports gives one
            // problem under the board, while a port attribute refused on four ports gives four.
            std::set<std::string> boardAttributes;
            for (const ReportPort& port : board.ports)
                for (const auto& [attribute, answer] : port.answers) {
                    if (!OfBoardOnly(attribute)) {
                        visit(ShownAnswer{port.name, port.anchor, attribute, answer});
                    } else if (boardAttributes.insert(attribute).second) {
                        visit(ShownAnswer{boardHeadings_[i], anchor, attribute, answer});
                    }
                }
        }
        // These ports have no board to gather answers under, so board attributes are shown at the
        // port itself. For a port in explained_ the board name alone is skipped; its other answers
        // are still visited.
        for (const ReportPort& port : report_.portsOnNoBoard)
            for (const auto& [attribute, answer] : port.answers)
                if (attribute != kAttributeBoardName.name || explained_.count(&port) == 0)
                    visit(ShownAnswer{port.name, port.anchor, attribute, answer});
    }

    const RackReport& report_;
    // Runs parallel to report_.boards: the same index gives the board and its heading.
    std::vector<std::string> boardHeadings_;
    std::map<std::string, std::string> portAnchors_;
    std::set<const ReportPort*> explained_;  // ports on no board whose failed KIV_Name read says why
    std::vector<Problem> problems_;
};

}  // namespace

ProblemKindNames NamesOf(ProblemKind kind) {
    switch (kind) {
        case ProblemKind::DetectionFailed: return {"detection-failed", "detection failed"};
        case ProblemKind::SharedIdentity: return {"shared-identity", "boards sharing an identity"};
        case ProblemKind::UnreportedUniqueId: return {"unreported-unique-id", "UniqueId not reported"};
        case ProblemKind::PortCount: return {"port-count", "number of ports differs"};
        case ProblemKind::CutText: return {"cut-text", "text cut at 64 bytes"};
        case ProblemKind::EmptyText: return {"empty-text", "empty name or identity"};
        case ProblemKind::PortOnNoBoard: return {"port-on-no-board", "port on no board"};
        case ProblemKind::ReadRefused: return {"read-refused", "read refused"};
        case ProblemKind::OutsideLimits: return {"outside-limits", "setting outside its limits"};
        case ProblemKind::NotReportedNumber: return {"not-reported-number", "not-reported value as a number"};
        case ProblemKind::ScriptedFault: return {"scripted-fault", "scripted driver fault"};
        case ProblemKind::StoreDifference: return {"store-difference", "store differs"};
    }
    // Serves a value outside the enumerators. A new kind needs a case above, or it would appear
    // with an empty key and label.
    return {"", ""};
}

// The temporary lasts until the end of this expression, and the problems own their strings, so the
// result does not depend on the report afterwards.
std::vector<Problem> ReportProblems(const RackReport& report) { return ProblemList(report).Collect(); }
