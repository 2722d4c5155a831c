#include "required_counts.h"

#include "contract/driver_attributes.h"

using memstore::StoreMethod;

namespace {

// The reads of the catalog's attributes of `kind` that the module makes
// when `asked` says, each of them one request.
constexpr std::uint64_t Reads(unsigned kind, unsigned asked) {
    std::uint64_t count = 0;
    for (const DriverAttribute* attribute : kDriverAttributes)
        count += attribute->kind == kind && (attribute->asked & asked) != 0;
    return count;
}

// Driver requests of one detection. Enumeration asks for the presence map
// once; every present port answers the attributes asked of every port;
// every port that is not built in is asked for those of board ports (its
// "UniqueId"); the first port of each board is asked for the board's. The
// library is loaded once per detection.
DriverCallCounts DetectionRequests(const RackShape& rack) {
    constexpr unsigned kNumber = SK_ATTRIBUTE_NUMBER;
    constexpr unsigned kText = SK_ATTRIBUTE_TEXT;
    const auto reads = [&rack](unsigned kind) {
        return Reads(kind, SK_ASKED_OF_EVERY_PORT) * rack.Ports() +
               Reads(kind, SK_ASKED_OF_BOARD_PORTS) * rack.BoardPorts() +
               Reads(kind, SK_ASKED_OF_EACH_BOARD) * rack.boards;
    };
    return {
        {DriverCall::RequestListPorts, 1},
        {DriverCall::RequestGetU32, reads(kNumber)},
        {DriverCall::RequestGetText, reads(kText)},
        {DriverCall::LibraryLoad, 1},
    };
}

// Board objects are matched by identity text: one query and one walk over
// the board objects, whose end takes one more Next; each object's identity
// text is read, and a matched object's identifier. Every object that a
// previous detection of the same rack left matches; with other board names
// none does, and each is cut loose and removed: it hangs under the parent
// alone and has no children, so its parents are counted and fetched (two
// GetReferenceArray), it leaves the parent's RefChildren, its RefParents is
// emptied, its children are counted (none) and its RefChildren emptied.
StoreCallCounts Reconciliation(std::uint64_t boardObjects, bool match) {
    StoreCallCounts calls{{StoreMethod::CreateObjectQuery, 1}, {StoreMethod::EnumObjects, 1},
                          {StoreMethod::NextObject, boardObjects + 1}};
    if (boardObjects == 0) return calls;
    calls[StoreMethod::GetString] = boardObjects;
    if (match) {
        calls[StoreMethod::GetID] = boardObjects;
    } else {
        calls[StoreMethod::GetReferenceArray] = 3 * boardObjects;
        calls[StoreMethod::RemoveFromReferenceArray] = boardObjects;
        calls[StoreMethod::SetReferenceArray] = 2 * boardObjects;
        calls[StoreMethod::RemoveObject] = boardObjects;
    }
    return calls;
}

// One query and one walk over the port objects: every present port fetches
// the next object (one Next each, also once the walk has ended) and creates
// one when there is none; then three texts and ten U32 values are written.
// The walk for surplus objects ends with one more Next; with as many
// objects as ports, or fewer, nothing is removed.
StoreCallCounts PortPublication(std::uint64_t ports, std::uint64_t portObjects) {
    StoreCallCounts calls{{StoreMethod::CreateObjectQuery, 1}, {StoreMethod::EnumObjects, 1},
                          {StoreMethod::NextObject, ports + 1}};
    if (ports > portObjects) calls[StoreMethod::CreateInstance] = ports - portObjects;
    if (ports != 0) {
        calls[StoreMethod::SetString] = 3 * ports;
        calls[StoreMethod::SetU32] = 10 * ports;
    }
    return calls;
}

// Per board: its object fetched by identifier (matched) or created and its
// identifier read (new); five texts and three U32 values; hung under the
// parent; two I32 values and one U32 value fixed.
//
// Hanging under the parent asks for an enumerator over the object's parents
// (the in-memory store always hands one out, also over an empty array) and
// the parent's identifier. A matched object hangs under the parent already:
// the first identifier of the walk is the parent's, and nothing changes. A
// new object has no parents: the walk ends at its first Next, the parents
// are collected (one GetReferenceArray that reports none, so no second
// one), and the two sides are linked.
StoreCallCounts BoardPublication(std::uint64_t boards, bool objectsExist) {
    if (boards == 0) return {};
    StoreCallCounts calls{
        {StoreMethod::SetString, 5 * boards},
        {StoreMethod::SetU32, 3 * boards + boards},
        {StoreMethod::SetI32, 2 * boards},
        {StoreMethod::GetReferenceArrayAsEnum, boards},
        {StoreMethod::NextID, boards},
    };
    if (objectsExist) {
        calls[StoreMethod::GetObjectById] = boards;
        calls[StoreMethod::GetID] = boards;  // the parent's
    } else {
        calls[StoreMethod::CreateInstance] = boards;
        calls[StoreMethod::GetID] = 2 * boards;  // the new object's and the parent's
        calls[StoreMethod::GetReferenceArray] = boards;
        calls[StoreMethod::AddToReferenceArray] = 2 * boards;
    }
    return calls;
}

// AddRef and Release on the store's interfaces, by the module's design:
// every reference that the module holds sits in an InterfaceRef, so a
// reference handed out by the store costs one Release, and a holder copied
// (an InterfaceRef passed by value) one AddRef and one Release.
//
// Each detection: its own reference to the storage (a pair), the fast
// storage that the query hands out (the store's AddRef for it and the
// module's Release), and the two object queries and two walks (a Release
// each). Every present port: the object that the walk or the store hands
// out (a Release).
//
// A matched board: its object from the walk and from the fetch by
// identifier (a Release each), and hanging it under the parent, which the
// walk over the object's parents finds at once: the parent as a holder of
// its own and the object passed by value (a pair each), and the walk's
// enumerator (a Release).
//
// A new board: the created object (a Release), held as unfinished until
// its identity text is in (a pair), and hanging it under the parent: the
// parent's holder and the object passed by value (a pair each), the
// enumerator (a Release), the collection of its parents, which takes the
// object by value (a pair), and the link, which takes both by value (two
// pairs).
//
// A stale board object, cut loose and removed: its object from the walk (a
// Release), passed by value to be cut loose (a pair); the collections of
// its parents and of its children take it by value (a pair each); its one
// parent is fetched with a reference for the module, kept in the list (a
// pair) and given back (a Release).
std::uint64_t DetectionReferenceCalls(const RackShape& rack, StoreStart start) {
    constexpr std::uint64_t kEachDetection = 2 + 2 + 2 + 2;
    constexpr std::uint64_t kMatchedBoard = 2 + 2 + 2 + 1;
    constexpr std::uint64_t kNewBoard = 1 + 2 + 2 + 2 + 1 + 2 + 4;
    constexpr std::uint64_t kStaleObject = 1 + 2 + 2 + 2 + 2 + 1;
    const std::uint64_t perBoard = start == StoreStart::PreviousDetection ? kMatchedBoard
                                   : start == StoreStart::Empty           ? kNewBoard
                                                                          : kStaleObject + kNewBoard;
    return kEachDetection + rack.Ports() + perBoard * rack.boards;
}

}  // namespace

CallCounts RequiredForDetection(const RackShape& rack, StoreStart start) {
    const bool empty = start == StoreStart::Empty;
    const bool same = start == StoreStart::PreviousDetection;
    const std::uint64_t boardObjects = empty ? 0 : rack.boards;
    const std::uint64_t portObjects = empty ? 0 : rack.Ports();
    return CallCounts{
        {
            {kFastStorageStep, {{StoreMethod::QueryInterface, 1}}},
            {kReconciliationStep, Reconciliation(boardObjects, same)},
            {kPortPublicationStep, PortPublication(rack.Ports(), portObjects)},
            {kBoardPublicationStep, BoardPublication(rack.boards, same)},
        },
        DetectionRequests(rack),
        DetectionReferenceCalls(rack, start),
        boardObjects,  // every board object's identity text, read once
    };
}

// Cutting a stale object loose collects its one parent: one entry appended
// to an empty list (the temporary array of so few entries is a fixed one).
// Its children are none (nothing to collect), and new objects have no
// parents to collect.
std::uint64_t AllowedDetectionAllocations(const RackShape& rack, StoreStart start) {
    return start == StoreStart::OtherBoards ? rack.boards : 0;
}

// Per record: the type test and the port's name; per mapped property its
// value read from the object and one set request. The library is loaded
// once per record. The record's object is held for the record (a pair of
// reference calls), and its name given back.
CallCounts RequiredForApply(unsigned records, unsigned mapped) {
    return CallCounts{
        {{"ApplyPortChanges",
          {{StoreMethod::IsType, records},
           {StoreMethod::GetString, records},
           {StoreMethod::GetU32, std::uint64_t{records} * mapped}}}},
        {{DriverCall::RequestSetU32, std::uint64_t{records} * mapped}, {DriverCall::LibraryLoad, records}},
        2ull * records,  // each record's object held for the record
        records,         // each port name, freed once read
    };
}

// Per port: "ForceFifoEnable" and both FIFO levels set (a 16550 has both),
// the texts that the import reads (the UART type and the standard); RS-232
// takes no transceiver mode. The library is loaded once per port.
CallCounts RequiredForImport(unsigned ports) {
    return CallCounts{{{"SerialKiv_ImportAdvancedSettings", {}}},
                      {{DriverCall::RequestSetU32, 3ull * ports},
                       {DriverCall::RequestGetText, Reads(SK_ATTRIBUTE_TEXT, SK_ASKED_BY_IMPORT) * ports},
                       {DriverCall::LibraryLoad, ports}}};
}

CallCounts RequiredForQuery(const char* exportName, unsigned calls, unsigned getIdsPerCall) {
    StoreCallCounts store;
    if (getIdsPerCall != 0) store[StoreMethod::GetID] = std::uint64_t{calls} * getIdsPerCall;
    return CallCounts{{{exportName, store}}, {}};
}
