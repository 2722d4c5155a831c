/*
 * Turns a RackReport into one HTML page with its style built in: outcome, summary, boards by
 * chassis and slot, ports on no board, store comparison if there is one, and diagnostics lines.
 * The section functions return pieces of HTML that ReportPage joins. One Tally travels by
 * reference through HardwareSections, BoardSection and PortTable, which count marks while they
 * write rows. The summary stands above those rows but needs the final counts, so the hardware must
 * be built first. Strings from the report pass through HtmlText before they enter the markup.
 */
#include "rack_report.h"

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "html_text.h"
#include "serialkiv/driver_attributes.h"

namespace {

// Colour only helps: every mark carries its symbol and its word, and the
// symbol is hidden from screen readers, which read the word.
constexpr const char* kStyle = R"(body { font: 15px/1.4 sans-serif; margin: 1.5em; color: #111; background: #fff; }
h1 { font-size: 1.6em; }
h2 { border-bottom: 2px solid #444; margin-top: 1.6em; }
h3 { margin: 1.2em 0 0.4em; }
h4 { font-size: 1.15em; margin: 1em 0 0.3em; }
section.board { border-left: 4px solid #888; padding-left: 0.8em; margin-bottom: 1.2em; break-inside: avoid; }
dl { display: grid; grid-template-columns: max-content auto; gap: 0.1em 1em; margin: 0.4em 0; }
dt { font-weight: bold; }
dd { margin: 0; }
table { border-collapse: collapse; margin: 0.4em 0 1em; }
caption { text-align: left; font-weight: bold; padding: 0.2em 0; }
th, td { border: 1px solid #999; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
thead th { background: #e8e8e8; }
.limits { display: block; font-size: 0.85em; color: #444; white-space: nowrap; }
.mark { font-weight: bold; white-space: nowrap; }
.refused { color: #8a1c1c; }
.order-dependent { color: #7a4a00; }
.outside-limits { color: #8a1c1c; }
.failed { color: #8a1c1c; }
ol.diagnostics code { white-space: pre-wrap; word-break: break-all; }
@media print { body { margin: 0; } a { color: inherit; } }
)";

enum class Mark { Refused, OrderDependent, OutsideLimits, Failed };

// className has to match a class in kStyle, or the mark loses its colour. Refused and Failed share
// a symbol, so the word is what tells them apart.
struct MarkLook {
    const char* className;
    const char* symbol;
    const char* word;
};

MarkLook LookOf(Mark mark) {
    switch (mark) {
        case Mark::Refused: return {"refused", "\u2717", "refused"};
        case Mark::OrderDependent: return {"order-dependent", "\u21BB", "order-dependent"};
        case Mark::OutsideLimits: return {"outside-limits", "\u26A0", "outside its limits"};
        case Mark::Failed: return {"failed", "\u2717", "failed"};
    }
    // Reached only by a value that matches no case above. The switch has no default, so a compiler
    // that checks enum switches can point out a new Mark that was given no look.
    return {"", "", ""};
}

// afterWord goes into the span as it is, unescaped and with no space before it. The caller passes
// finished HTML and brings its own punctuation: ": request 7 failed by its number" gives
// "order-dependent: request 7 failed by its number".
std::string MarkHtml(Mark mark, const std::string& afterWord = {}) {
    const MarkLook look = LookOf(mark);
    return fmt::format(R"(<span class="mark {}"><span aria-hidden="true">{}</span> {}{}</span>)", look.className,
                       look.symbol, look.word, afterWord);
}

// Chassis and slot numbers as the module writes them in display names.
std::string Signed(std::uint32_t number) { return std::to_string(static_cast<std::int32_t>(number)); }

// Null means that the map has no entry for the attribute, which differs from an entry whose kind
// is NotReported. The pointer leads into the map, so it must not outlive the report or a change to
// it.
const AttributeAnswer* Find(const PortAnswers& answers, const std::string& attribute) {
    const auto found = answers.find(attribute);
    return found == answers.end() ? nullptr : &found->second;
}

// A null answer is the result of a failed Find and is shown as "not read". The number callback
// changes how a Number is written and affects no other kind; without it the value is printed as
// plain decimal.
std::string AnswerHtml(const AttributeAnswer* answer, std::string (*number)(std::uint32_t) = nullptr) {
    if (answer == nullptr) return "not read";
    switch (answer->kind) {
        case AttributeAnswer::Kind::Number: return number ? number(answer->number) : std::to_string(answer->number);
        // An empty answer gets a visible word, since a blank cell could not be told from a missing
        // one.
        case AttributeAnswer::Kind::Text: return answer->text.empty() ? "(empty)" : HtmlText(answer->text);
        case AttributeAnswer::Kind::Refused: return MarkHtml(Mark::Refused);
        case AttributeAnswer::Kind::NotReported: return "not reported";
        case AttributeAnswer::Kind::OrderDependent:
            return MarkHtml(Mark::OrderDependent, fmt::format(": request {} failed by its number", answer->request));
    }
    return "";
}

// Counts of what the page marks, for the summary.
struct Tally {
    // Counted per port and attribute: the same board attribute refused on four ports adds four,
    // although the board's list shows it once.
    std::size_t refused = 0;
    std::size_t orderDependent = 0;
    // Counted per FIFO setting, so one port can add two, one for receive and one for transmit.
    std::size_t outsideLimits = 0;
};

// Goes through all the answers of the port, including attributes that have no column in the table.
// The summary can therefore count more refusals than the table shows marks.
void CountAnswers(const PortAnswers& answers, Tally& tally) {
    for (const auto& [attribute, answer] : answers) {
        if (answer.kind == AttributeAnswer::Kind::Refused) ++tally.refused;
        if (answer.kind == AttributeAnswer::Kind::OrderDependent) ++tally.orderDependent;
    }
}

// Names the four attributes that describe one FIFO, so that the same check and the same cell code
// serve both directions.
struct FifoAttributes {
    const char* setting;
    const char* least;
    const char* most;
    const char* fallback;
};

constexpr FifoAttributes kReceiveFifo{kAttributeRxFifo.name, kAttributeFifoRxMin.name, kAttributeFifoRxMax.name,
                                      kAttributeFifoRxDefault.name};
constexpr FifoAttributes kTransmitFifo{kAttributeTxFifo.name, kAttributeFifoTxMin.name, kAttributeFifoTxMax.name,
                                       kAttributeFifoTxDefault.name};

bool IsNumber(const AttributeAnswer* answer) { return answer != nullptr && answer->kind == AttributeAnswer::Kind::Number; }

// Both limits are inclusive: with limits 1 to 14, a setting of 14 is inside and 15 is outside. A
// limit that did not come back as a number does not restrict the setting, so one known limit is
// enough to find it outside.
bool OutsideLimits(const PortAnswers& answers, const FifoAttributes& fifo) {
    const AttributeAnswer* setting = Find(answers, fifo.setting);
    const AttributeAnswer* least = Find(answers, fifo.least);
    const AttributeAnswer* most = Find(answers, fifo.most);
    // Without a number there is nothing to compare. A refused or unread setting keeps its own
    // wording in the cell and is not marked a second time.
    if (!IsNumber(setting)) return false;
    return (IsNumber(least) && setting->number < least->number) || (IsNumber(most) && setting->number > most->number);
}

// The setting, then the limits the port reported for it.
std::string FifoCell(const PortAnswers& answers, const FifoAttributes& fifo) {
    std::string cell = AnswerHtml(Find(answers, fifo.setting));
    if (OutsideLimits(answers, fifo)) cell += fmt::format(" {}", MarkHtml(Mark::OutsideLimits));
    // The order matters: the format at the end reads these by index as least, most and default.
    const AttributeAnswer* limits[] = {Find(answers, fifo.least), Find(answers, fifo.most), Find(answers, fifo.fallback)};
    // A refused or order-dependent limit counts as present here, so its mark reaches the page. The
    // short sentence is used when all three are absent or not reported. If the least is 1 and the
    // others were not read, the cell says "limits 1 to not read, default not read".
    const bool anyLimit = std::any_of(std::begin(limits), std::end(limits), [](const AttributeAnswer* limit) {
        return limit != nullptr && limit->kind != AttributeAnswer::Kind::NotReported;
    });
    if (!anyLimit) return cell + R"(<span class="limits">no limits reported</span>)";
    return cell + fmt::format(R"(<span class="limits">limits {} to {}, default {}</span>)", AnswerHtml(limits[0]),
                              AnswerHtml(limits[1]), AnswerHtml(limits[2]));
}

// A row sets either attribute or fifo and leaves the other null. PortTable tests fifo first and
// otherwise hands attribute to Find, which builds a std::string from it, so a row with both null
// would be undefined behaviour.
struct PortColumn {
    const char* heading;
    const char* attribute;  // none for the two FIFO columns
    const FifoAttributes* fifo;
};

// PortTable writes both the header and the cells from this array, so a new row here adds a whole
// column and the two cannot get out of step.
constexpr PortColumn kPortColumns[] = {
    {"Port number", kAttributePortNumberText.name, nullptr},
    {"Standard", kAttributeStandard.name, nullptr},
    {"Highest baud rate", kAttributeMaxBaudRate.name, nullptr},
    {"Receive FIFO", nullptr, &kReceiveFifo},
    {"Transmit FIFO", nullptr, &kTransmitFifo},
    {"Transceiver mode", kAttributeTransceiverMode.name, nullptr},
    {"FIFO forced", kAttributeForceFifoEnable.name, nullptr},
    {"Bus", kAttributeBusType.name, nullptr},
};

// The caption is inserted as finished HTML, so the caller escapes any report text in it. The call
// also adds the ports to the tally, which means that a port has to be rendered exactly once for
// the summary to be right.
std::string PortTable(const std::string& caption, const std::vector<ReportPort>& ports, Tally& tally) {
    std::string html = fmt::format("<table class=\"ports\">\n<caption>{}</caption>\n<thead><tr><th scope=\"col\">Port</th>", caption);
    for (const PortColumn& column : kPortColumns) html += fmt::format("<th scope=\"col\">{}</th>", column.heading);
    html += "</tr></thead>\n<tbody>\n";
    for (const ReportPort& port : ports) {
        CountAnswers(port.answers, tally);
        html += fmt::format("<tr class=\"port\"><th scope=\"row\">{}</th>", HtmlText(port.name));
        for (const PortColumn& column : kPortColumns) {
            if (column.fifo != nullptr) {
                // FifoCell asks the same function whether to draw the mark, so the count in the
                // summary agrees with the marks in the cells.
                if (OutsideLimits(port.answers, *column.fifo)) ++tally.outsideLimits;
                html += "<td>" + FifoCell(port.answers, *column.fifo) + "</td>";
            } else {
                html += "<td>" + AnswerHtml(Find(port.answers, column.attribute)) + "</td>";
            }
        }
        html += "</tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

// A board's own attribute, as read through the first of its ports that was asked.
const AttributeAnswer* BoardAnswer(const ReportBoard& board, const std::string& attribute) {
    // The first entry found wins, whatever its kind: if the first port was refused and the second
    // answered a number, the board shows the refusal.
    for (const ReportPort& port : board.ports)
        if (const AttributeAnswer* answer = Find(port.answers, attribute)) return answer;
    return nullptr;
}

// No value means that the board gave no number for the attribute. The cast to signed is the one
// Signed makes, so a section heading and the board's own Chassis or Slot line show the same
// number: 0xFFFFFFFF is -1 in both.
std::optional<std::int32_t> Place(const ReportBoard& board, const char* attribute) {
    const AttributeAnswer* answer = BoardAnswer(board, attribute);
    if (!IsNumber(answer)) return std::nullopt;
    return static_cast<std::int32_t>(answer->number);
}

// Writes decimal first, then hexadecimal with capital digits: 48879 becomes "48879 (0xBEEF)".
std::string Uppercase(std::uint32_t number) { return fmt::format("{} (0x{:X})", number, number); }

// number is the callback given to AnswerHtml; null leaves the plain unsigned decimal.
struct BoardFact {
    const char* label;
    const char* attribute;
    std::string (*number)(std::uint32_t);
};

constexpr BoardFact kBoardFacts[] = {
    {"Name", kAttributeBoardName.name, nullptr},
    {"Standard", kAttributeStandard.name, nullptr},
    {"Isolation", kAttributeIsolation.name, nullptr},
    {"Serial number", kAttributeSerialNumber.name, Uppercase},
    {"Number of ports", kAttributeNumberOfPorts.name, nullptr},
    {"Chassis", kAttributeChassisNumber.name, Signed},
    {"Slot", kAttributeSlotNumber.name, Signed},
};

// index becomes the id "board-N", which aria-labelledby repeats to name the section, so it must be
// unique on the page. HardwareSections passes the board's position in the report plus one.
std::string BoardSection(const ReportBoard& board, std::size_t index, Tally& tally) {
    std::string html = fmt::format("<section class=\"board\" aria-labelledby=\"board-{0}\">\n<h4 id=\"board-{0}\">{1}</h4>\n<dl>\n",
                                   index, HtmlText(board.displayName));
    html += fmt::format("<dt>Identity</dt><dd>{}</dd>\n", HtmlText(board.identity));
    for (const BoardFact& fact : kBoardFacts)
        html += fmt::format("<dt>{}</dt><dd>{}</dd>\n", fact.label, AnswerHtml(BoardAnswer(board, fact.attribute), fact.number));
    html += "</dl>\n";
    return html + PortTable("Ports of " + HtmlText(board.displayName), board.ports, tally) + "</section>\n";
}

// Reported places first, in ascending order; a place not reported last.
using PlaceKey = std::pair<bool, std::int32_t>;
// Pairs compare their first member first, and false sorts before true, so slot -1 comes before
// slot 0 and both come before a place without a number. The fixed 0 gives all missing places one
// equal key, which gathers them under one heading.
PlaceKey KeyOf(std::optional<std::int32_t> place) { return {!place.has_value(), place.value_or(0)}; }

// The second member of the key is a mere filler when the first is true, so it is not printed then.
std::string PlaceHeading(const char* what, const PlaceKey& key) {
    return key.first ? fmt::format("{} not reported", what) : fmt::format("{} {}", what, key.second);
}

// Chassis, then slot, then the boards in it, as a person finds them in the rack.
std::string HardwareSections(const RackReport& report, Tally& tally) {
    // The nested maps keep chassis and slots sorted, and hold board positions instead of copies.
    // Boards in the same slot keep the order of the report.
    std::map<PlaceKey, std::map<PlaceKey, std::vector<std::size_t>>> places;
    for (std::size_t i = 0; i < report.boards.size(); ++i) {
        const ReportBoard& board = report.boards[i];
        const PlaceKey chassis = KeyOf(Place(board, kAttributeChassisNumber.name));
        places[chassis][KeyOf(Place(board, kAttributeSlotNumber.name))].push_back(i);
    }
    std::string html;
    for (const auto& [chassis, slots] : places) {
        html += fmt::format("<section class=\"chassis\">\n<h2>{}</h2>\n", PlaceHeading("Chassis", chassis));
        for (const auto& [slot, boards] : slots) {
            html += fmt::format("<section class=\"slot\">\n<h3>{}</h3>\n", PlaceHeading("Slot", slot));
            // The id comes from the report's order, not from the page's: if boards[0] sits in slot
            // 5 and boards[1] in slot 2 of one chassis, "board-2" appears above "board-1".
            for (const std::size_t i : boards) html += BoardSection(report.boards[i], i + 1, tally);
            html += "</section>\n";
        }
        html += "</section>\n";
    }
    // This section is written even when there are no such ports, so the reader sees "None." and
    // need not wonder.
    html += "<section class=\"no-board\">\n<h2>Ports on no board</h2>\n";
    if (report.portsOnNoBoard.empty())
        html += "<p>None.</p>\n";
    else
        html += PortTable("Ports on no board", report.portsOnNoBoard, tally);
    return html + "</section>\n";
}

// Zero takes the plural form: "0 port objects".
std::string Plural(std::size_t count, const char* one, const char* many) {
    return fmt::format("{} {}", count, count == 1 ? one : many);
}

// The total is the sum of the two counts that follow it: 2 boards and 8 ports read "10: 2 board
// objects and 8 port objects".
std::string OutcomeSection(const DetectionOutcome& outcome) {
    std::string status = HtmlText(outcome.status);
    if (!outcome.succeeded) status += fmt::format(" {}", MarkHtml(Mark::Failed));
    return fmt::format(
        "<section class=\"outcome\">\n<h2>Detection</h2>\n<dl>\n<dt>Status</dt><dd>{}</dd>\n"
        "<dt>Objects written</dt><dd>{}: {} and {}</dd>\n<dt>Boards changed</dt><dd>{}</dd>\n</dl>\n</section>\n",
        status, outcome.boardObjects + outcome.portObjects, Plural(outcome.boardObjects, "board object", "board objects"),
        Plural(outcome.portObjects, "port object", "port objects"), outcome.boardsChanged ? "yes" : "no");
}

// Needs a tally that HardwareSections has already filled; an earlier call would print zeros. The
// port totals come from the report itself and do not depend on that order.
std::string SummarySection(const RackReport& report, const Tally& tally) {
    std::size_t boardPorts = 0;
    for (const ReportBoard& board : report.boards) boardPorts += board.ports.size();
    return fmt::format(
        "<section class=\"summary\">\n<h2>Summary</h2>\n<dl>\n<dt>Boards</dt><dd>{}</dd>\n<dt>Ports</dt><dd>{}: {} on boards, {} on no board</dd>\n"
        "<dt>Reads refused</dt><dd>{}</dd>\n<dt>Reads order-dependent</dt><dd>{}</dd>\n<dt>Settings outside their limits</dt><dd>{}</dd>\n</dl>\n"
        "<p>Marks: {} the port refused the read; {} the request failed by its number, so the same read at another point "
        "of the detection is answered; {} a FIFO setting beyond the limits the port reported. "
        "An attribute the port does not know is shown as not reported: the module takes its default.</p>\n</section>\n",
        report.boards.size(), boardPorts + report.portsOnNoBoard.size(), boardPorts, report.portsOnNoBoard.size(),
        tally.refused, tally.orderDependent, tally.outsideLimits, MarkHtml(Mark::Refused), MarkHtml(Mark::OrderDependent),
        MarkHtml(Mark::OutsideLimits));
}

// With no differences a sentence replaces the table. Otherwise there is one row per difference in
// the given order, with the subject as the row's header cell.
std::string StoreSection(const StoreComparison& comparison) {
    std::string html = fmt::format("<section class=\"store\">\n<h2>Store {} against this detection</h2>\n", HtmlText(comparison.storeName));
    if (comparison.differences.empty()) return html + "<p>The store holds what the detection writes.</p>\n</section>\n";
    html += fmt::format(
        "<table class=\"differences\">\n<caption>{} between the store and what the detection writes</caption>\n"
        "<thead><tr><th scope=\"col\">Change</th><th scope=\"col\">Object</th><th scope=\"col\">Detail</th>"
        "<th scope=\"col\">In the store</th><th scope=\"col\">Written by the detection</th></tr></thead>\n<tbody>\n",
        Plural(comparison.differences.size(), "difference", "differences"));
    for (const StoreDifference& difference : comparison.differences)
        html += fmt::format("<tr class=\"difference\"><td>{}</td><th scope=\"row\">{}</th><td>{}</td><td>{}</td><td>{}</td></tr>\n",
                            HtmlText(difference.change), HtmlText(difference.subject), HtmlText(difference.detail),
                            HtmlText(difference.inStore), HtmlText(difference.written));
    return html + "</tbody>\n</table>\n</section>\n";
}

// Each line is its own numbered item. The code element matters, because the pre-wrap rule in
// kStyle applies to it and keeps runs of spaces in a line.
std::string DiagnosticsSection(const std::vector<std::string>& lines) {
    std::string html = "<section class=\"diagnostics\">\n<h2>Diagnostics lines</h2>\n";
    if (lines.empty()) return html + "<p>The module wrote none.</p>\n</section>\n";
    html += "<ol class=\"diagnostics\">\n";
    for (const std::string& line : lines) html += "<li><code>" + HtmlText(line) + "</code></li>\n";
    return html + "</ol>\n</section>\n";
}

}  // namespace

std::string ReportPage(const RackReport& report) {
    Tally tally;
    // Built before the page text because this call fills the tally that SummarySection reads
    // below.
    const std::string hardware = HardwareSections(report, tally);
    const std::string title = "Rack " + HtmlText(report.rackName);
    // The style goes in as an argument, not as part of the format string, since fmt would read its
    // braces as replacement fields. The policy blocks loading by default and allows inline style
    // alone, so a script or an outside image added to this page would not work until the policy is
    // changed too.
    std::string page = fmt::format(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>{0}</title>\n<style>\n{1}</style>\n"
        "</head>\n<body>\n<header>\n<h1>{0}</h1>\n</header>\n<main>\n",
        title, kStyle);
    page += OutcomeSection(report.outcome) + SummarySection(report, tally) + hardware;
    if (report.store) page += StoreSection(*report.store);
    page += DiagnosticsSection(report.diagnostics);
    return page + "</main>\n</body>\n</html>\n";
}
