// After any failed detection, the next one brings the store back in line.
// A failure while a new board object is still without its identity text
// would otherwise leave an object that no later detection can match or
// remove: reading its identity fails, and with it every detection after.
// The module's own copy linked into this program detects, so that the
// store can be held against the inventory that it built.
#include "publish/detection_fixture.h"
#include "support/store_mirror.h"

namespace {

using memstore::StoreMethod;

constexpr HRESULT kInjected = memstore::kInjectedFailure;

struct Failure {
    const char* what;
    StoreMethod method;
    U32 nth;  // among the calls of that method
};

TEST(DetectionRecovery, ANewBoardObjectLeftWithoutItsIdentityTextIsTakenOutAgain) {
    // A first detection into the empty store creates the three board
    // objects; each calls GetID once, then writes its name and its identity.
    const Failure failures[] = {
        {"reading the new object's identifier", StoreMethod::GetID, 1},
        {"writing its name", StoreMethod::SetString, kRealisticPorts * 3 + 1},
        {"writing its identity text", StoreMethod::SetString, kRealisticPorts * 3 + 2},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.what);
        memstore::MemoryStore fresh;
        memstore::CallRecorder failing;
        fresh.SetHooks(&failing);
        failing.FailCall(failure.method, failure.nth, kInjected);
        const ObjectId hostParent = fresh.AddObject(kHostParentClass);
        simserial::LoadRack(RealisticRack());
        std::uint8_t boardsChanged = 0;
        EXPECT_EQ(SerialKiv_DetectBoards(fresh.Storage(), fresh.Object(hostParent), &boardsChanged), kInjected);
        for (const ObjectId& id : fresh.ObjectIds()) {
            if (!SameObjectId(fresh.ClassOf(id), BoardClassId)) continue;
            EXPECT_TRUE(fresh.Value(id, PropBoardIdentity).has_value()) << "a board object without identity";
        }

        fresh.SetHooks(nullptr);
        simserial::LoadRack(RealisticRack());
        EXPECT_EQ(SerialKiv_DetectBoards(fresh.Storage(), fresh.Object(hostParent), &boardsChanged), status::Ok);
        EXPECT_THAT(DifferencesFromInventory(fresh, hostParent), ::testing::IsEmpty());
        EXPECT_THAT(fresh.UnbalancedReferences(), ::testing::IsEmpty());
    }
}

}  // namespace
