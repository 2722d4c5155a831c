// The host's call for a full detection: the inventory rebuilt from the
// driver, then mirrored into the store in three steps.
#include "base/return_unless_ok.h"
#include "diagnostics/diagnostic_notes.h"
#include "driver/driver_channel.h"
#include "inventory/board_display_names.h"
#include "inventory/board_object_index.h"
#include "inventory/inventory_tables.h"
#include "inventory/port_enumeration.h"
#include "publish/found_flags.h"
#include "publish/publish_board_objects.h"
#include "publish/publish_port_objects.h"
#include "publish/reconcile_board_objects.h"
#include "serialkiv/serialkiv.h"
#include "store/status_barrier.h"
#include "store/store_calls.h"

namespace {

// The storage's fast view. A failed query gives its status; a query that
// succeeds without handing out the view gives E_NOINTERFACE.
HRESULT QueryFastStorage(const StorageRef& storage, FastStorageRef& fastStorage) {
    const HRESULT queried = diagnostics::StoreCallMade({"IcwzStorage::QueryInterface", 0}, storage.As(fastStorage));
    if (Failed(queried)) return queried;
    if (fastStorage) return status::Ok;
    diagnostics::Failure("IcwzStorage::QueryInterface handed out no fast storage", status::NoInterface);
    return status::NoInterface;
}

// Runs with the channel open; whatever it holds goes back before the
// channel closes: the fast storage, then the storage.
HRESULT PublishInventory(IcwzStorage* storage, IcwzObject* parent, std::uint8_t& boardsChanged) {
    const StorageRef ownStorage(storage);
    FastStorageRef fastStorage;
    diagnostics::EnterStep(diagnostics::Step::FastStorageQuery);
    SK_RETURN_UNLESS_OK(QueryFastStorage(ownStorage, fastStorage));

    FoundFlags found{};
    diagnostics::EnterStep(diagnostics::Step::Reconciliation);
    SK_RETURN_UNLESS_OK(ReconcileBoardObjects(ownStorage, fastStorage, boardsChanged, found));
    diagnostics::EnterStep(diagnostics::Step::PortPublication);
    SK_RETURN_UNLESS_OK(PublishPortObjects(ownStorage, fastStorage));
    diagnostics::EnterStep(diagnostics::Step::BoardPublication);
    return PublishBoardObjects(ownStorage, fastStorage, parent, found, boardsChanged);
}

HRESULT DetectBoards(IcwzStorage* storage, IcwzObject* parent, std::uint8_t* boardsChanged) {
    if (boardsChanged != nullptr) *boardsChanged = 0;
    if (storage == nullptr || parent == nullptr || boardsChanged == nullptr) return status::InvalidArg;

    DriverChannel channel;
    SK_RETURN_UNLESS_OK(OpenDriverChannel(channel));
    // The queries find boards by object through an index of what this
    // detection leaves, complete or not.
    const BoardObjectIndexRefresh refresh;
    diagnostics::EnterStep(diagnostics::Step::Enumeration);
    SK_RETURN_UNLESS_OK(EnumeratePorts(channel));
    BuildBoardDisplayNames();
    return PublishInventory(storage, parent, *boardsChanged);
}

// The arguments that are missing, what a detection that succeeded found,
// and the flag.
void DescribeDetection(diagnostics::Arguments& description, const IcwzStorage* storage, const IcwzObject* parent,
                       const std::uint8_t* boardsChanged, HRESULT result) {
    if (storage == nullptr) description.Listed("no storage");
    if (parent == nullptr) description.Listed("no parent");
    if (boardsChanged == nullptr) {
        description.Listed("no flag");
        return;
    }
    if (!Failed(result)) {
        U32 ports = 0;
        for (unsigned com = 1; com <= kHighestComNumber; ++com) ports += PortTable[com].Name[0] != '\0';
        description.Listed("found ").Decimal(ports).Text(" ports and ").Decimal(BoardTable.Count).Text(" boards");
    }
    description.Listed("boards changed ").Decimal(*boardsChanged);
}

HRESULT DetectBoardsDiagnosed(IcwzStorage* storage, IcwzObject* parent, std::uint8_t* boardsChanged) {
    diagnostics::Operation operation("SerialKiv_DetectBoards", diagnostics::Step::DriverLoading);
    const HRESULT result = StatusOfBody([&] { return DetectBoards(storage, parent, boardsChanged); });
    if (operation) DescribeDetection(operation.Describe(), storage, parent, boardsChanged, result);
    return operation.Ended(result);
}

}  // namespace

extern "C" HRESULT SK_STDCALL SerialKiv_DetectBoards(IcwzStorage* storage, IcwzObject* parent,
                                                     std::uint8_t* boardsChanged) {
    if (SettingToBeRead(SettingReading::EveryCall)) [[unlikely]]
        return DetectBoardsDiagnosed(storage, parent, boardsChanged);
    return StatusOfBody([&] { return DetectBoards(storage, parent, boardsChanged); });
}
