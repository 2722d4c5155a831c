/*
 * Resets the module's tables before a fuzz run and aborts the process when a rule is broken
 * afterwards. StartRun comes first, since it loads the driver library and clears PortTable and
 * BoardTable. HeldResources records counts when built and compares them in Check, while
 * CheckInventory walks both tables through CheckPort and CheckBoard. Failures go through Require
 * to Violated, which does not return, so later checks can rely on earlier ones.
 */
#include "fuzz_checks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

#include "dos_paths.h"
#include "inventory/inventory_tables.h"
#include "memory_store.h"
#include "serialkiv/serial_driver.h"
#include "support/store_mirror.h"

namespace fuzzing {
namespace {

CwzUtilsCounts TextCounts() {
    CwzUtilsCounts counts{};
    cwzTesting_GetCounts(&counts);
    return counts;
}

// Size is deduced from the array itself, so the search stops at the end of the field even when no
// terminator is there.
template <std::size_t Size>
bool EndsInside(const char (&field)[Size]) {
    return std::memchr(field, '\0', Size) != nullptr;
}

void CheckPort(unsigned com) {
    const PortRecord& port = PortTable[com];
    const std::string where = "COM" + std::to_string(com) + ": ";
    // This has to come first: the lines below read the name as a C string and would run past a
    // field without a terminator.
    Require(EndsInside(port.Name) && EndsInside(port.Standard) && EndsInside(port.PortNumberText),
            where + "a text runs past its field");
    if (port.Name[0] != '\0') Require(port.Name == "COM" + std::to_string(com), where + "named " + port.Name);
    if (port.Name[0] == '\0' || port.Board == nullptr) return;
    // The subtraction turns the pointer into an index. Boards are numbered from 1, so a link to
    // Boards[0] gives 0 and fails.
    const std::ptrdiff_t board = port.Board - BoardTable.Boards;
    // A port of an earlier detection may keep a link beyond the count; it
    // must still point into the table.
    Require(board >= 1 && board < static_cast<std::ptrdiff_t>(kBoardTableEntries), where + "board link outside the table");
}

void CheckBoard(U32 number) {
    const BoardRecord& board = BoardTable.Boards[number];
    const std::string where = "board " + std::to_string(number) + ": ";
    Require(EndsInside(board.KIV_Name) && EndsInside(board.DisplayName) && EndsInside(board.BusType) &&
                EndsInside(board.Standard) && EndsInside(board.Isolation) && EndsInside(board.IdentityText),
            where + "a text runs past its field");
    // Comparing with lower numbers is enough, because CheckInventory visits every board: board 3
    // is compared with 1 and 2, and board 4 then with 3.
    for (U32 other = 1; other < number; ++other)
        Require(BoardTable.Boards[other].UniqueId != board.UniqueId, where + "unique identifier repeated");
    char identity[SK_SERIAL_TEXT_SIZE];
    // The identifier is lower-case hexadecimal without padding: 0x1A and the name Port1 give
    // 1aPort1. A longer result is cut to the buffer, terminator included, and compared in that
    // form.
    std::snprintf(identity, sizeof identity, "%x%s", static_cast<unsigned>(board.UniqueId), board.KIV_Name);
    Require(std::strcmp(identity, board.IdentityText) == 0, where + "identity text " + board.IdentityText);
    for (const char* c = board.BusType; *c != '\0'; ++c) Require(*c < 'a' || *c > 'z', where + "bus type in lower case");
}

}  // namespace

void StartRun() {
    static const bool prepared = [] {
        setenv(platform::kPrefixSetting, SK_FUZZ_PREFIX, 0);
        // The driver library carries coverage counters that libFuzzer keeps
        // reading; it must stay mapped when the module releases it. Kept
        // loaded once here, the module's loads and releases only count.
        const std::string driver = platform::MapDosPath(kSerialDriverPath);
        // The handle is dropped on purpose, so the reference taken here is never given back.
        Require(dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr, "no driver library at " + driver);
        return true;
    }();
    (void)prepared;
    // Unlike the setup above, this happens on every call; otherwise ports and boards from the
    // previous input would carry over.
    std::memset(PortTable, 0, sizeof PortTable);
    std::memset(&BoardTable, 0, sizeof BoardTable);
}

void Violated(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

// The starting counts need not be zero: with 3 texts live here, Check expects exactly 3 after the
// call.
HeldResources::HeldResources() : texts_(TextCounts()), libraries_(platform::OpenLibraryCount()) {}

void HeldResources::Check(const char* after) const {
    const CwzUtilsCounts texts = TextCounts();
    Require(texts.live == texts_.live, std::string(after) + ": texts handed out and never freed");
    Require(texts.unknownFrees == texts_.unknownFrees, std::string(after) + ": a text freed twice or never handed out");
    Require(platform::OpenLibraryCount() == libraries_, std::string(after) + ": driver library not released");
}

void RequireBalanced(const memstore::MemoryStore& store, const char* after) {
    const std::vector<std::string> unbalanced = store.UnbalancedReferences();
    // The message is built before Require looks at the condition, so front() must be guarded even
    // when the check passes; on an empty vector it would be undefined.
    Require(unbalanced.empty(), std::string(after) + ": " + (unbalanced.empty() ? "" : unbalanced.front()));
}

void RequireMirrored(const memstore::MemoryStore& store, const ObjectId& parent, const char* after) {
    const std::vector<std::string> differences = DifferencesFromInventory(store, parent);
    Require(differences.empty(), std::string(after) + ": the store differs from the inventory: " +
                                     (differences.empty() ? "" : differences.front()));
}

void CheckInventory() {
    // Count is the bound of the board loop below, so it is checked before it is used to index the
    // table. A count of 0 skips the boards, but the ports are still checked.
    Require(BoardTable.Count <= kMostBoards, "more boards than the table holds");
    for (unsigned com = 1; com <= kHighestComNumber; ++com) CheckPort(com);
    for (U32 number = 1; number <= BoardTable.Count; ++number) CheckBoard(number);
}

}  // namespace fuzzing
