// ApplyPortChanges with any records: objects of any class or none, any
// property lists (in heap blocks of exactly their size), port names of any
// wide text or none, under fuzzed driver answers and, at times, fuzzed
// store answers. With the store answering plainly, the requests must be
// exactly those that the records and the objects' values call for.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "memory_store.h"
#include "serialkiv/expert_interfaces.h"
#include "serialkiv/serialkiv.h"
#include "serialkiv/identifiers.h"
#include "serialkiv/serial_driver.h"
#include "support/fuzz_checks.h"
#include "support/fuzz_driver.h"
#include "support/fuzz_store.h"

namespace {

using fuzzing::DriverExchange;
using fuzzing::Require;

// ConsumeIntegralInRange includes both ends, so a run has one to six objects, up to eight records
// and up to six properties in each record. Several records can name the same object.
constexpr std::size_t kMostObjects = 6;
constexpr U32 kMostRecords = 8;
constexpr U32 kMostProperties = 6;

struct Mapping {
    PropertyId property;
    const char* attribute;
};
// The properties that call for a driver request, with the attribute name each one is sent under.
// Properties() draws indices 0 to 3 from this table and from kUnmapped, so an entry added to
// either is not drawn until that range grows with it.
constexpr Mapping kMapped[] = {{PropTransceiverMode, "TransceiverMode"},
                               {PropForceFifoEnable, "ForceFifoEnable"},
                               {PropRxFifo, "RxFIFO"},
                               {PropTxFifo, "TxFIFO"}};
constexpr PropertyId kUnmapped[] = {PropFifoRxMin, PropStandard, PropPortName, PropFifoTxMax};

// Null means that the property calls for no request; the oracle then skips it and goes on, without
// expecting an error.
const char* AttributeOf(PropertyId property) {
    for (const Mapping& mapping : kMapped)
        if (mapping.property == property) return mapping.attribute;
    return nullptr;
}

// Either "COM0" to "COM9", or zero to ten arbitrary UTF-16 units. The second form can exceed the
// seven units up to which the oracle expects a name to be taken.
std::u16string PortName(FuzzedDataProvider& data) {
    if (data.ConsumeBool()) return u"COM" + std::u16string(1, static_cast<char16_t>(u'0' + data.ConsumeIntegralInRange<int>(0, 9)));
    std::u16string name;
    const auto length = data.ConsumeIntegralInRange<std::size_t>(0, 10);
    // A zero unit becomes 1, so the name has no terminator inside it and its size() is also the
    // length that code stopping at the first zero sees.
    for (std::size_t i = 0; i < length; ++i) name.push_back(std::max<char16_t>(1, data.ConsumeIntegral<char16_t>()));
    return name;
}

// A port object (sometimes without a name, or with values missing), a
// board object, or an object of some other class.
ObjectId AddObject(memstore::MemoryStore& store, FuzzedDataProvider& data) {
    // The port class stands here twice, so that about half of the objects are ports and the
    // records reach the driver often enough.
    constexpr ObjectId kClasses[] = {PortClassId, PortClassId, BoardClassId, fuzzing::kParentClass};
    const ObjectId id = store.AddObject(kClasses[data.ConsumeIntegralInRange<std::size_t>(0, 3)]);
    // ConsumeBool gives false once the input has run out, so the negated tests here and below then
    // set the name and all four values rather than leave them out.
    if (!data.ConsumeBool()) store.SetValue(id, PropPortName, PortName(data));
    for (const Mapping& mapping : kMapped)
        if (!data.ConsumeBool()) store.SetValue(id, mapping.property, data.ConsumeIntegral<U32>());
    return id;
}

// One record's property list, in a block of exactly its size.
struct PropertyList {
    std::unique_ptr<PropertyId[]> properties;
    U32 count = 0;
};

PropertyList Properties(FuzzedDataProvider& data) {
    PropertyList list;
    list.count = data.ConsumeIntegralInRange<U32>(0, kMostProperties);
    // A null array with a count above zero must end in status::Pointer, but only once the record's
    // object has proved to be a port with a usable name.
    if (list.count > 0 && data.ConsumeIntegralInRange<int>(0, 15) == 0) return list;  // a count without its array
    // An empty list still gets a block of one element, so its pointer is not null. For any other
    // list the block ends right after the last entry.
    list.properties = std::make_unique<PropertyId[]>(std::max<U32>(list.count, 1));
    for (U32 i = 0; i < list.count; ++i) {
        switch (data.ConsumeIntegralInRange<int>(0, 2)) {
        case 0: list.properties[i] = kMapped[data.ConsumeIntegralInRange<std::size_t>(0, 3)].property; break;
        case 1: list.properties[i] = kUnmapped[data.ConsumeIntegralInRange<std::size_t>(0, 3)]; break;
        default: list.properties[i] = data.ConsumeIntegral<U32>(); break;
        }
    }
    return list;
}

// No value when a unit is 0x80 or above. Sent() then leaves the port name of the requests
// unchecked, but still checks their code, attribute and value.
std::optional<std::string> AsciiText(const std::u16string& text) {
    std::string ascii;
    for (const char16_t unit : text) {
        if (unit >= 0x80) return std::nullopt;
        ascii.push_back(static_cast<char>(unit));
    }
    return ascii;
}

// The result and the requests that the records call for, from a store that
// answers plainly; checks each request of `exchanges` on the way.
class ApplyOracle {
public:
    ApplyOracle(memstore::MemoryStore& store, const std::vector<DriverExchange>& exchanges)
        : store_(store), exchanges_(exchanges) {}

    // Goes through the records in order and stops at the first failure, as the order of these
    // tests decides which status is due. Requests already matched for earlier records stay due.
    // For a board followed by a port listing only PropRxFifo, the board is skipped and one
    // "RxFIFO" request leads to status::Ok. Without any port the answer stays status::False.
    HRESULT Expected(const std::vector<ChangeRecord>& records) {
        HRESULT result = status::False;
        for (const ChangeRecord& record : records) {
            if (record.object == nullptr) return status::Pointer;
            const ObjectId id = IdOf(record.object);
            if (!SameObjectId(store_.ClassOf(id), PortClassId)) continue;
            result = status::Ok;
            const auto name = store_.Value(id, PropPortName);
            if (!name || !std::holds_alternative<std::u16string>(*name)) return memstore::kNotFound;
            const std::u16string& text = std::get<std::u16string>(*name);
            // "COM1234" with its seven units passes. With eight units the answer is InvalidArg,
            // even if the property array is missing too, because the length is tested first.
            if (text.size() > 7) return status::InvalidArg;
            if (record.propertyCount != 0 && record.properties == nullptr) return status::Pointer;
            if (const HRESULT sent = Sent(id, record, AsciiText(text)); sent != status::Ok) return sent;
        }
        return result;
    }
    // Meaningful only after Expected(), which moves next_. After an early failure it also shows
    // that nothing more was sent.
    bool AllSeen() const { return next_ == exchanges_.size(); }

private:
    ObjectId IdOf(IcwzObject* object) {
        for (const ObjectId& id : store_.ObjectIds())
            if (store_.Object(id) == object) return id;
        return ObjectId{};
    }

    // Each listed property is matched in list order, and duplicates count: PropRxFifo,
    // PropStandard, PropRxFifo with a stored value of 8 calls for two "RxFIFO" requests, both
    // carrying 8.
    HRESULT Sent(const ObjectId& id, const ChangeRecord& record, const std::optional<std::string>& resource) {
        for (U32 i = 0; i < record.propertyCount; ++i) {
            const char* attribute = AttributeOf(record.properties[i]);
            if (attribute == nullptr) continue;
            const auto value = store_.Value(id, record.properties[i]);
            // A missing value ends the whole call, but the requests for the properties before it
            // have been sent and are already matched.
            if (!value) return memstore::kNotFound;
            Require(next_ < exchanges_.size(), std::string("ApplyPortChanges never sent ") + attribute);
            const DriverExchange& set = exchanges_[next_++];
            Require(set.code == SK_SERIAL_REQUEST_SET_U32 && set.attribute == attribute &&
                        set.value == std::get<U32>(*value),
                    std::string("ApplyPortChanges sent ") + set.attribute + " where " + attribute + " was due");
            Require(!resource || set.resource == *resource, "ApplyPortChanges named another port");
            if (!set.succeeded) return status::Fail;
        }
        return status::Ok;
    }

    memstore::MemoryStore& store_;
    const std::vector<DriverExchange>& exchanges_;
    // Index of the first exchange not matched yet. It runs on across records, so one oracle serves
    // one ApplyPortChanges call.
    std::size_t next_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzzing::StartRun();
    FuzzedDataProvider data(bytes, size);
    memstore::MemoryStore store;
    std::vector<ObjectId> objects;
    const auto objectCount = data.ConsumeIntegralInRange<std::size_t>(1, kMostObjects);
    for (std::size_t i = 0; i < objectCount; ++i) objects.push_back(AddObject(store, data));

    const U32 recordCount = data.ConsumeIntegralInRange<U32>(0, kMostRecords);
    std::vector<PropertyList> lists;
    std::unique_ptr<ChangeRecord[]> records = std::make_unique<ChangeRecord[]>(std::max<U32>(recordCount, 1));
    for (U32 i = 0; i < recordCount; ++i) {
        // The range includes objects.size(), one past the last index, which stands for a record
        // without an object.
        const auto pick = data.ConsumeIntegralInRange<std::size_t>(0, objects.size());
        PropertyList& list = lists.emplace_back(Properties(data));
        // The raw pointer stays valid when `lists` grows: the vector moves its PropertyList
        // entries, but the arrays they own stay where they are.
        records[i] = {pick < objects.size() ? store.Object(objects[pick]) : nullptr, list.count, list.properties.get()};
    }
    const bool oddArguments = data.ConsumeIntegralInRange<int>(0, 15) == 0;
    const bool oddStore = data.ConsumeBool();

    void* made = nullptr;
    Require(cwzCreateResourceExpert(ExpertClassId, &made) == status::Ok, "no expert");
    auto* expert = static_cast<IcwzResourceExpert4*>(made);
    fuzzing::FuzzStore answers(data, store);
    // The hook is set only now, so that the objects above were added with plain answers.
    if (oddStore) store.SetHooks(&answers);
    HRESULT result = 0;
    std::vector<DriverExchange> exchanges;
    {
        const fuzzing::HeldResources held;
        const fuzzing::FuzzDriver driver(data);
        result = expert->ApplyPortChanges(oddArguments ? 1 : 0, 0, 0, 0, recordCount, records.get());
        // The exchanges belong to `driver`, which ends with this block, so they are copied out for
        // the oracle.
        exchanges = driver.Exchanges();
        held.Check("ApplyPortChanges");
    }
    // From here the store answers plainly again, which the oracle's own reads depend on. `answers`
    // is also destroyed before `store`, which must not keep a pointer to it.
    store.SetHooks(nullptr);
    Require(expert->Release() == 0, "the expert outlived its last reference");
    fuzzing::RequireBalanced(store, "ApplyPortChanges");

    if (oddArguments) {
        Require(result == status::Fail && exchanges.empty(), "arguments 1 or 3 not 0 were not refused");
        return 0;
    }
    // After an altered store answer the stored values no longer predict the requests, so only the
    // status is bounded: failures, Ok and False pass, while a 2 or 0x7FFFFFFF handed on from the
    // store does not. A hooked store that answered plainly throughout still goes to the oracle.
    if (oddStore && !answers.AllPlain()) {
        Require(result <= status::False, "ApplyPortChanges answered an unexpected positive status");
        return 0;
    }
    ApplyOracle oracle(store, exchanges);
    Require(result == oracle.Expected(std::vector<ChangeRecord>(records.get(), records.get() + recordCount)),
            "ApplyPortChanges answered " + std::to_string(result) + ", not the status its records call for");
    Require(oracle.AllSeen(), "ApplyPortChanges sent requests beyond those due");
    return 0;
}
