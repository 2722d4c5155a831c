// The in-memory store's own behaviour that the module's tests rely on.
#include "serialkiv/identifiers.h"
#include "support/store_fixture.h"

namespace {

using memstore::kNotFound;
using memstore::MemoryStore;
using ::testing::ElementsAre;

// The helpers go through the storage interfaces and hand back plain identifiers, having released
// what they were given, so a test using them has no references to balance.
class MemoryStoreTest : public StoreTest {
protected:
    // The object stays in the store after its only outside reference is released, so the
    // identifier remains good. If creation fails, the failure is noted and the result is the
    // all-zero identifier.
    ObjectId CreateThroughStorage(const ObjectId& classId) {
        IcwzObject* made = nullptr;
        EXPECT_EQ(store.Storage()->CreateInstance(classId, 1, &made), status::Ok);
        ObjectId id{};
        if (made != nullptr) {
            made->GetID(&id);
            made->Release();
        }
        return id;
    }

    std::vector<ObjectId> WalkClass(const ObjectId& classId, const std::function<void()>& duringWalk = {}) {
        IcwzUnknown* query = nullptr;
        IcwzEnumObject* walk = nullptr;
        // These are EXPECT checks because ASSERT returns without a value, which a function with a
        // result does not allow.
        EXPECT_EQ(store.Storage()->CreateObjectQuery(classId, 0, 0, &query), status::Ok);
        EXPECT_EQ(store.FastStorage()->EnumObjects(query, &walk), status::Ok);
        std::vector<ObjectId> ids;
        IcwzObject* object = nullptr;
        U32 fetched = 0;
        while (walk->Next(1, &object, &fetched) == status::Ok) {
            ObjectId id{};
            object->GetID(&id);
            object->Release();
            ids.push_back(id);
            // The callback runs after the current object's reference is gone and before the next
            // one is fetched, so it can add or remove objects in the middle of the walk without a
            // reference from this loop in the way.
            if (duringWalk) duringWalk();
        }
        walk->Release();
        query->Release();
        return ids;
    }
};

TEST_F(MemoryStoreTest, TheStorageAnswersItsFastViewAndOneIdentity) {
    void* fast = nullptr;
    ASSERT_EQ(store.Storage()->QueryInterface(&IID_IcwzFastStorage, &fast), status::Ok);
    EXPECT_EQ(fast, store.FastStorage());
    // Under COM's identity rule, asking any interface of one object for IUnknown must give the
    // same pointer. Here both views have to answer with the storage's pointer, and each successful
    // answer adds a reference that is released again.
    for (IcwzUnknown* asked : {static_cast<IcwzUnknown*>(store.Storage()), static_cast<IcwzUnknown*>(store.FastStorage())}) {
        void* unknown = nullptr;
        ASSERT_EQ(asked->QueryInterface(&IID_IcwzUnknown, &unknown), status::Ok);
        EXPECT_EQ(unknown, store.Storage());
        static_cast<IcwzUnknown*>(unknown)->Release();
        // The pointer starts out non-null, so the check after the refused query proves that the
        // refusal cleared it.
        void* other = &unknown;
        EXPECT_EQ(asked->QueryInterface(&PortClassId, &other), status::NoInterface);
        EXPECT_EQ(other, nullptr);
    }
    static_cast<IcwzUnknown*>(fast)->Release();
}

TEST_F(MemoryStoreTest, NewObjectsGetTheSameIdentifiersInEveryStore) {
    MemoryStore another;
    const ObjectId first = CreateThroughStorage(PortClassId);
    EXPECT_EQ(memstore::ObjectIdText(first), "{00000001-0000-0000-806D-656D73746F72}");
    EXPECT_EQ(another.AddObject(BoardClassId), first);
    // Identifiers are numbered per store. The board created here is number 2 of the fixture's
    // store and is put into the other store under that identifier. The other store has handed out
    // only number 1 itself, so its next object must skip 2 and get 3, which is also the third
    // identifier of the fixture's store.
    ASSERT_TRUE(another.AddObjectWithId(CreateThroughStorage(BoardClassId), PortClassId));
    EXPECT_EQ(another.AddObject(PortClassId), CreateThroughStorage(PortClassId)) << "identifiers in use are skipped";
}

TEST_F(MemoryStoreTest, AWalkGoesThroughItsClassInCreationOrderAsItWasWhenItBegan) {
    const ObjectId port1 = store.AddObject(PortClassId);
    store.AddObject(BoardClassId);
    const ObjectId port2 = store.AddObject(PortClassId);
    const ObjectId port3 = store.AddObject(PortClassId);
    EXPECT_THAT(WalkClass(PortClassId), ElementsAre(port1, port2, port3));
    // The flag limits the changes to the first callback, when only port1 has been delivered. At
    // that point port2 still lies ahead and is removed, and a fourth port is added behind port3.
    bool changed = false;
    const std::vector<ObjectId> walked = WalkClass(PortClassId, [&] {
        if (changed) return;
        changed = true;
        store.AddObject(PortClassId);
        store.FastStorage()->RemoveObject(store.Object(port2));
    });
    EXPECT_THAT(walked, ElementsAre(port1, port3)) << "created during the walk: not in it; removed: passed over";
}

TEST_F(MemoryStoreTest, TextsAreHandedOutFromTheHostAllocator) {
    const ObjectId port = store.AddObject(PortClassId);
    store.SetValue(port, PropPortName, u"COM7");
    const CwzUtilsCounts before = AllocatorCounts();
    WideChar* text = nullptr;
    ASSERT_EQ(store.Object(port)->GetString(PropPortName, &text), status::Ok);
    // The units are copied into a std::u16string because WideChar need not be char16_t. The copy
    // covers exactly four units, so the terminator is checked on its own.
    EXPECT_EQ(std::u16string(text, text + 4), u"COM7");
    EXPECT_EQ(text[4], 0);
    // One text costs one allocation, which belongs to the caller and goes back through cwzFree.
    // Freeing it with another allocator would upset these counts.
    EXPECT_EQ(AllocatorCounts().allocations, before.allocations + 1);
    cwzFree(text);
}

TEST_F(MemoryStoreTest, ReferenceArraysAreOrderedListsWithoutRepeats) {
    const ObjectId parent = store.AddObject(BoardClassId);
    const ObjectId child1 = store.AddObject(PortClassId);
    const ObjectId child2 = store.AddObject(PortClassId);
    IcwzObject* object = store.Object(parent);
    EXPECT_EQ(object->AddToReferenceArray(RefChildren, store.Object(child1)), status::Ok);
    EXPECT_EQ(object->AddToReferenceArray(RefChildren, store.Object(child2)), status::Ok);
    // Adding an entry again answers False, a success code, and leaves the entry where it was:
    // child1 stays ahead of child2.
    EXPECT_EQ(object->AddToReferenceArray(RefChildren, store.Object(child1)), status::False);
    // Each reference property has its own list. The child is among the children, not the parents,
    // so there is nothing to remove.
    EXPECT_EQ(object->RemoveFromReferenceArray(RefParents, store.Object(child1)), status::False);
    EXPECT_THAT(store.References(parent, RefChildren), ElementsAre(child1, child2));

    store.FastStorage()->RemoveObject(store.Object(child1));
    U32 count = 0;
    // With no room and no array the call only reports the size. The removed child still counts, so
    // a caller that sizes its array this way must expect null entries.
    ASSERT_EQ(object->GetReferenceArray(RefChildren, 0, nullptr, &count), status::Ok);
    EXPECT_EQ(count, 2u);
    IcwzObject* entries[2] = {};
    ASSERT_EQ(object->GetReferenceArray(RefChildren, 2, entries, &count), status::Ok);
    EXPECT_EQ(entries[0], nullptr) << "the removed object's entry";
    EXPECT_EQ(entries[1], store.Object(child2));
    // Filling the array took one reference on each object handed out. The null entry has none, so
    // only the second is released.
    EXPECT_EQ(store.ReferenceCount(child2), 1u);
    entries[1]->Release();
}

TEST_F(MemoryStoreTest, CallsOfTheWrongTypeOrWithOtherConstantsAreRefused) {
    const ObjectId port = store.AddObject(PortClassId);
    const ObjectId removed = store.AddObject(PortClassId);
    store.FastStorage()->RemoveObject(store.Object(removed));
    IcwzObject* object = store.Object(port);
    IcwzObject* out = nullptr;
    IcwzEnumID* walk = nullptr;
    IcwzUnknown* query = nullptr;
    U32 value = 0;
    struct Case {
        const char* name;
        HRESULT result;
        HRESULT expected;
    };
    // All the calls run while this table is built, in the order listed, and their results are
    // compared afterwards. The order matters: GetU32 finds no value because the SetI32 refused
    // just before it stored nothing.
    const Case cases[] = {
        {"SetU32 on a text property", object->SetU32(PropPortName, 1), status::InvalidArg},
        {"SetI32 on a U32 property", object->SetI32(PropRxFifo, 1), status::InvalidArg},
        {"GetU32 of a property never set", object->GetU32(PropRxFifo, &value), kNotFound},
        {"GetU32 without a place for the value", object->GetU32(PropRxFifo, nullptr), status::Pointer},
        {"IsType with 2", object->IsType(2, &PortClassId, &value), status::InvalidArg},
        {"GetReferenceArrayAsEnum with 1", object->GetReferenceArrayAsEnum(1, RefParents, &walk), status::InvalidArg},
        {"AddToReferenceArray of a pointer not the store's",
         object->AddToReferenceArray(RefChildren, reinterpret_cast<IcwzObject*>(&value)), status::InvalidArg},
        {"CreateInstance with 2", store.Storage()->CreateInstance(PortClassId, 2, &out), status::InvalidArg},
        {"CreateObjectQuery with 1", store.Storage()->CreateObjectQuery(PortClassId, 0, 1, &query), status::InvalidArg},
        {"GetObject of a removed object", store.FastStorage()->GetObject(removed, PortClassId, &out), kNotFound},
        {"GetObject with another class", store.FastStorage()->GetObject(port, BoardClassId, &out), status::InvalidArg},
        {"RemoveObject twice", store.FastStorage()->RemoveObject(store.Object(removed)), kNotFound},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
    // The refused calls share these out pointers, so a single one that handed something out would
    // show here.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(walk, nullptr);
    EXPECT_EQ(query, nullptr);

    // The answer is the reverse of a truth value: 0 means that the object is of the class, 1 that
    // it is not.
    ASSERT_EQ(object->IsType(1, &PortClassId, &value), status::Ok);
    EXPECT_EQ(value, 0u) << "of the class";
    ASSERT_EQ(object->IsType(1, &BoardClassId, &value), status::Ok);
    EXPECT_EQ(value, 1u) << "of another class";
}

// The test ends with one release too many, so it works on a store of its own. References still
// held are listed with the storage first and then the object, and they leave the list once they
// are released.
TEST(MemoryStoreBookkeeping, ReportsReferencesStillHeldAndReleasesBeyondZero) {
    MemoryStore store;
    const ObjectId port = store.AddObject(PortClassId);
    store.Object(port)->AddRef();
    store.Storage()->AddRef();
    EXPECT_THAT(store.UnbalancedReferences(),
                ElementsAre("IcwzStorage is still held by 1 reference(s)",
                            "object " + memstore::ObjectIdText(port) + " is still held by 1 reference(s)"));
    store.Object(port)->Release();
    store.Storage()->Release();
    // A release at zero returns 0 instead of wrapping around, and it is remembered: the complaint
    // stays although no count is off any more.
    EXPECT_EQ(store.Object(port)->Release(), 0u);
    EXPECT_THAT(store.UnbalancedReferences(),
                ElementsAre("Release of object " + memstore::ObjectIdText(port) + " at a count of zero"));
}

}  // namespace
