// The order of two board objects: by chassis and slot when both boards have
// them, else by the halves of their unique identifiers.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "queries/query_fixture.h"

namespace {

using nlohmann::json;

// A board object as the host hands it over; the order asks it for nothing
// but its identifier.
class FakeBoardObject final : public IcwzObject {
public:
    FakeBoardObject(ObjectId id, HRESULT getIdResult) : id_(id), getIdResult_(getIdResult) {}

    HRESULT SK_STDCALL GetID(ObjectId* id) override {
        ++getIdCalls;
        if (!Failed(getIdResult_)) *id = id_;
        return getIdResult_;
    }
    HRESULT SK_STDCALL QueryInterface(const ObjectId*, void**) override { return Unexpected(); }
    U32 SK_STDCALL AddRef() override {
        Unexpected();
        return 1;
    }
    U32 SK_STDCALL Release() override {
        Unexpected();
        return 1;
    }
    HRESULT SK_STDCALL IsType(U32, const ObjectId*, U32*) override { return Unexpected(); }
    HRESULT SK_STDCALL SetI32(U32, I32) override { return Unexpected(); }
    HRESULT SK_STDCALL SetU32(U32, U32) override { return Unexpected(); }
    HRESULT SK_STDCALL SetString(U32, const WideChar*) override { return Unexpected(); }
    HRESULT SK_STDCALL SetReferenceArray(U32, U32, IcwzObject* const*) override { return Unexpected(); }
    HRESULT SK_STDCALL GetU32(U32, U32*) override { return Unexpected(); }
    HRESULT SK_STDCALL GetString(U32, WideChar**) override { return Unexpected(); }
    HRESULT SK_STDCALL GetReferenceArray(U32, U32, IcwzObject**, U32*) override { return Unexpected(); }
    HRESULT SK_STDCALL AddToReferenceArray(U32, IcwzObject*) override { return Unexpected(); }
    HRESULT SK_STDCALL RemoveFromReferenceArray(U32, IcwzObject*) override { return Unexpected(); }
    HRESULT SK_STDCALL GetReferenceArrayAsEnum(U32, U32, IcwzEnumID**) override { return Unexpected(); }

    int getIdCalls = 0;

private:
    static HRESULT Unexpected() {
        ADD_FAILURE() << "only GetID is called";
        return status::Fail;
    }
    ObjectId id_;
    HRESULT getIdResult_;
};

// Boards by "UniqueId". Located: L1 chassis 1 slot 4, L2 chassis 1 slot 2,
// L3 chassis 2 slot 1; by location L2 < L1 < L3, by identifier L3 < L1 < L2.
// M has a chassis but no slot. U5, U3 and U20 have neither; Unnamed answers
// the unique identifier 0xFFFFFFFF.
constexpr U32 L1 = 0x00020001, L2 = 0x00030002, L3 = 0x00010009, M = 0x00010007;
constexpr U32 U5 = 0x00010005, U3 = 0x00010003, U20 = 0x00020000, Unnamed = 0xFFFFFFFF;

json Board(unsigned com, U32 uniqueId, std::optional<U32> chassis, std::optional<U32> slot) {
    json attributes = {{"UniqueId", uniqueId}, {"KIV_Name", "Board"}};
    if (chassis) attributes["ChassisNumber"] = *chassis;
    if (slot) attributes["SlotNumber"] = *slot;
    return RackBoard(std::move(attributes), {RackPort(com)});
}

const json kRack = {{"boards",
                     {Board(1, L1, 1, 4), Board(2, L2, 1, 2), Board(3, L3, 2, 1), Board(4, M, 1, std::nullopt),
                      Board(5, U5, std::nullopt, std::nullopt), Board(6, U3, std::nullopt, std::nullopt),
                      Board(7, U20, std::nullopt, std::nullopt), Board(8, Unnamed, 1, 3)}}};

// Stand-ins for objects that are not boards of the inventory.
enum class Other { None, Unreadable, Unknown };
struct Side {
    U32 uniqueId = 0;
    std::optional<Other> other;
    // Implicit, so that the table names boards by their unique identifiers.
    Side(U32 id) : uniqueId(id) {}
    Side(Other o) : other(o) {}
};

std::string Shown(const Side& side) {
    if (!side.other) return std::to_string(side.uniqueId);
    switch (*side.other) {
        case Other::None: return "null";
        case Other::Unreadable: return "unreadable";
        case Other::Unknown: return "unknown";
    }
    return "?";
}

FakeBoardObject ObjectFor(const Side& side) {
    if (!side.other) return {BoardObjectId(side.uniqueId), status::Ok};
    if (*side.other == Other::Unreadable) return {BoardObjectId(L1), status::Fail};
    return {BoardObjectId(0x12345678), status::Ok};
}

class BoardOrderTest : public QueryTest {
protected:
    void SetUp() override { ASSERT_EQ(Detect(kRack), status::Ok); }

    static std::uint8_t Greater(const Side& a, const Side& b) {
        FakeBoardObject objectA = ObjectFor(a);
        FakeBoardObject objectB = ObjectFor(b);
        IcwzObject* pointerA = a.other == Other::None ? nullptr : &objectA;
        IcwzObject* pointerB = b.other == Other::None ? nullptr : &objectB;
        return Queries().isSecondBoardGreater(pointerA, pointerB);
    }
};

TEST_F(BoardOrderTest, OrdersByLocationElseByUniqueIdHalves) {
    struct Case {
        Side a;
        Side b;
        bool greater;
    };
    const Case cases[] = {
        {L1, L2, false}, {L2, L1, true},    // one chassis: by slot
        {L1, L3, true},  {L3, L1, false},   // other chassis: by chassis alone
        {L1, L1, false}, {U5, U5, false},   // a board and itself
        {U5, U3, true},  {U3, U20, true},  {U3, U5, false},  // upper halves up, lower halves down
        {U20, U3, false},
        {L1, M, false},  {M, L1, true},     // one slot missing: by identifier
        {U5, L1, true},  {L3, U5, true},   {U5, L3, false},  // one side without location
        {Unnamed, L1, false}, {L1, Unnamed, false},  // never found
        {Other::Unknown, L1, false}, {L1, Other::Unknown, false},
        {Other::None, L1, true}, {L1, Other::None, true},
        {Other::Unreadable, L1, true}, {L1, Other::Unreadable, true},
        {Other::None, Other::Unknown, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.a) + " then " + Shown(c.b));
        EXPECT_EQ(Greater(c.a, c.b), c.greater ? 1 : 0);
    }
}

TEST_F(BoardOrderTest, AsksTheSecondObjectOnlyWhenTheFirstAnswered) {
    FakeBoardObject unreadable(BoardObjectId(L1), status::Fail);
    FakeBoardObject board(BoardObjectId(L2), status::Ok);
    EXPECT_EQ(Queries().isSecondBoardGreater(&unreadable, &board), 1);
    EXPECT_EQ(unreadable.getIdCalls, 1);
    EXPECT_EQ(board.getIdCalls, 0);
}

TEST_F(QueryTest, BoardsBeyondTheCurrentCountAreUnknown) {
    ASSERT_EQ(Detect({{"boards", {Board(1, L1, 1, 4), Board(2, L2, 1, 2)}}}), status::Ok);
    FakeBoardObject first(BoardObjectId(L1), status::Ok);
    FakeBoardObject second(BoardObjectId(L2), status::Ok);
    ASSERT_EQ(Queries().isSecondBoardGreater(&first, &second), 0);
    ASSERT_EQ(Queries().isSecondBoardGreater(&second, &first), 1);

    const json stopsAtItsSecondBoard = {
        {"boards", {Board(1, L1, 1, 4), RackBoard({{"UniqueId", nullptr}, {"KIV_Name", "Board"}}, {RackPort(2)})}}};
    ASSERT_EQ(Detect(stopsAtItsSecondBoard), status::Fail);
    EXPECT_EQ(Queries().isSecondBoardGreater(&second, &first), 0) << "board 2 is no longer counted";
}

}  // namespace
