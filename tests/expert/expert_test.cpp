// The expert object: interface queries, reference counting and its method
// table, called slot by slot as the host calls it.
#include <gtest/gtest.h>

#include <new>
#include <utility>
#include <vector>

#include "expert/serial_resource_expert.h"
#include "serialkiv/identifiers.h"
#include "support/module_fixture.h"
#include "support/stdcall_probe.h"

namespace {

// An expert made by the module's own export, released at the end.
class ExpertFromModule : public ::testing::Test {
protected:
    // ASSERT_EQ leaves SetUp at once on failure, so expert stays null and the test body is
    // skipped. The export hands the object back as void*, already holding one reference, and the
    // cast relies on that pointer being the IcwzResourceExpert4 itself.
    void SetUp() override {
        void* raw = nullptr;
        ASSERT_EQ(ModuleUnderTest().exports().createExpert(ExpertClassId, &raw), status::Ok);
        expert = static_cast<IcwzResourceExpert4*>(raw);
    }
    // GoogleTest calls TearDown even after a fatal failure in SetUp, hence the null check. The
    // Release gives back the reference from creation, so a test that takes more must return them
    // itself or the answer is not 0.
    void TearDown() override {
        if (expert != nullptr) {
            EXPECT_EQ(expert->Release(), 0u) << "the test left references behind";
        }
    }
    // Reads the count without changing it: with one reference held, AddRef raises it to 2 and
    // Release answers 1.
    U32 Count() {
        expert->AddRef();
        return expert->Release();
    }
    IcwzResourceExpert4* expert = nullptr;
};

TEST_F(ExpertFromModule, AnswersItsThreeInterfacesWithItself) {
    for (const ObjectId& iid : {IID_IcwzUnknown, IID_IcwzResourceExpert, IID_IcwzResourceExpert4}) {
        void* out = nullptr;
        EXPECT_EQ(expert->QueryInterface(&iid, &out), status::Ok) << "iid " << std::hex << iid.Data1;
        EXPECT_EQ(out, expert);
        // The reference from SetUp plus the one the query added. Releasing it below brings the
        // count back to 1, so the next identifier starts from the same state.
        EXPECT_EQ(Count(), 2u) << "one reference more";
        expert->Release();
    }
}

TEST_F(ExpertFromModule, RefusesEveryOtherInterface) {
    // A copy of an accepted identifier with one bit of its last byte flipped, so a comparison that
    // stopped before byte 16 would wrongly accept it.
    ObjectId almost = IID_IcwzResourceExpert4;
    almost.Data4[7] ^= 0x01;
    const ObjectId* const refused[] = {&almost, &IID_IcwzFastStorage, &ExpertClassId, nullptr};
    for (const ObjectId* iid : refused) {
        // Starts as a non-null value that is never dereferenced, so the check for nullptr proves
        // that a refusal clears the out pointer.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(expert->QueryInterface(iid, &out), status::NoInterface);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(Count(), 1u);
    }
}

TEST_F(ExpertFromModule, QueryWithoutOutPointerIsPointerError) {
    EXPECT_EQ(expert->QueryInterface(&IID_IcwzUnknown, nullptr), status::Pointer);
    // A reference taken before the pointer check would show here as 2, and nobody could release
    // it.
    EXPECT_EQ(Count(), 1u);
}

TEST_F(ExpertFromModule, ReleaseReportsTheRemainingCount) {
    EXPECT_EQ(expert->AddRef(), 2u);
    EXPECT_EQ(expert->Release(), 1u);
}

// Every slot pops exactly its own arguments and answers 0 where it does no
// work; the host calls them by index.
TEST_F(ExpertFromModule, EverySlotHasItsWidthAndResult) {
    if (!probe::kStackCheckable) GTEST_SKIP() << "no fixed stack convention on this architecture";
    const std::uint32_t self = probe::Word(expert);
    void* out = nullptr;
    struct Case {
        int slot;
        std::initializer_list<std::uint32_t> words;
        std::uint32_t result;
    };
    // The words are what gets pushed, the object first: slot 3 with {self, 7, 9} takes three
    // 32-bit words, 12 bytes. A slot declared with one parameter too many or too few gives an
    // imbalance other than 0.
    const Case cases[] = {
        {3, {self, 7, 9}, 0},
        {4, {self, 1}, 0},
        {5, {self, 1, 2}, 0},
        {6, {self, 1, 2}, 0},
        {7, {self, 1, 2, 3}, 0},
        {8, {self, 1, 2}, 0},
        {9, {self, 5, 6}, 0},
        {10, {self, 1, 2, 3, 4}, 0},
        {11, {self, 1, 2, 3, 4, 5, 6, 7, 8}, 0},
        // Argument 1 not 0: refused before anything is looked at.
        {12, {self, 1, 0, 0, 0, 0, 0}, static_cast<std::uint32_t>(status::Fail)},
        // No records: nothing processed.
        {12, {self, 0, 0, 0, 0, 0, 0}, static_cast<std::uint32_t>(status::False)},
    };
    for (const Case& c : cases) {
        const probe::StackCall call = probe::CallThroughStack(probe::MethodSlot(expert, c.slot), c.words);
        EXPECT_EQ(call.imbalance, 0) << "slot " << c.slot;
        EXPECT_EQ(call.result, c.result) << "slot " << c.slot;
    }
    const ObjectId iid = IID_IcwzUnknown;
    const probe::StackCall query =
        probe::CallThroughStack(probe::MethodSlot(expert, expert_slot::QueryInterface), {self, probe::Word(&iid), probe::Word(&out)});
    EXPECT_EQ(query.imbalance, 0) << "QueryInterface";
    EXPECT_EQ(query.result, 0u);
    const probe::StackCall addRef = probe::CallThroughStack(probe::MethodSlot(expert, expert_slot::AddRef), {self});
    EXPECT_EQ(addRef.imbalance, 0) << "AddRef";
    // One reference from SetUp, one from the query just made and this one make 3. The two releases
    // below answer 2 and 1, leaving the one that TearDown gives back.
    EXPECT_EQ(addRef.result, 3u);
    for (U32 remaining : {2u, 1u}) {
        const probe::StackCall release = probe::CallThroughStack(probe::MethodSlot(expert, expert_slot::Release), {self});
        EXPECT_EQ(release.imbalance, 0) << "Release";
        EXPECT_EQ(release.result, remaining);
    }
}

// The module's own object, for what only it shows. Destroy ends an expert as
// the base class, so the spy keeps its record outside itself.
class SlotEightSpy : public cSerialResourceExpert {
public:
    // The vector is borrowed and has to outlive the spy.
    explicit SlotEightSpy(std::vector<std::pair<U32, U32>>* calls) : calls_(calls) {}
    // Stands in the table where the base class has its own slot 8, so a call that reaches it is
    // recorded with both arguments.
    HRESULT SK_STDCALL Slot8(U32 a1, U32 a2) override {
        calls_->push_back({a1, a2});
        return status::Ok;
    }

private:
    std::vector<std::pair<U32, U32>>* calls_;
};

// Slot9(5, 6) has to arrive in Slot8 as (5, 0): the first argument is passed on and the second is
// replaced by 0. A direct call of the base method would leave the vector empty.
TEST(ExpertObject, NinthSlotCallsTheEighthThroughTheTable) {
    std::vector<std::pair<U32, U32>> calls;
    auto* spy = new SlotEightSpy(&calls);
    // An object made with new starts at count 0, unlike one from the export. This AddRef makes it
    // 1, so the single Release at the end destroys it.
    spy->AddRef();
    EXPECT_EQ(spy->Slot9(5, 6), status::Ok);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::pair<U32, U32>{5, 0}));
    spy->Release();
}

TEST(ExpertObject, SetHostValueKeepsTheFirstArgument) {
    auto* expert = new cSerialResourceExpert;
    expert->AddRef();
    // The two arguments differ, so the 7 read back shows which of them was stored.
    EXPECT_EQ(expert->SetHostValue(7, 9), status::Ok);
    EXPECT_EQ(expert->hostValue(), 7u);
    expert->Release();
}

TEST(ExpertObject, DestroyWithoutFlagLeavesTheMemory) {
    // Memory on the stack, aligned for the class. Destroy(0) must end the object and return its
    // address without freeing it, because this storage was never allocated with new.
    alignas(cSerialResourceExpert) unsigned char storage[sizeof(cSerialResourceExpert)];
    auto* expert = new (storage) cSerialResourceExpert;
    EXPECT_EQ(expert->Destroy(0), static_cast<void*>(storage));
}

}  // namespace
