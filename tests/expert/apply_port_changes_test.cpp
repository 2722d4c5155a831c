// ApplyPortChanges through the module's expert against the in-memory store
// and the simulated driver: what reaches the driver, the result, and what
// each record costs in store calls and driver loads.
#include <clocale>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "expert/apply_fixture.h"

namespace {

using memstore::CallRecorder;
using memstore::FaultTiming;
using memstore::StoreCall;
using memstore::StoreMethod;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The store itself answers with this status when a port object has no name property; other cases
// inject it as a fault to see that it comes back unchanged.
constexpr HRESULT kNotFound = memstore::kNotFound;

// One object to put in the store, kept as plain data because the case table is built before any
// store exists; the test body passes the fields to AddObject.
struct ObjectSetup {
    std::optional<std::u16string> name;  // none: the object has no name
    std::map<PropertyId, U32> values;
    ObjectId classId = PortClassId;
};

// Not a valid index, so the test has to compare against it before it looks anything up in its list
// of ids.
constexpr int kNoObject = -1;

struct RecordSetup {
    int object;  // index into the case's objects, or kNoObject
    std::vector<PropertyId> properties;
    bool withArray = true;  // false: the count of `properties` and no array
};

// One row of the table. Fields left out of a row still count: without `requests` the case demands
// that nothing reached the driver, and numbers left out are zero. Designated initializers must
// follow the order of declaration here.
struct Case {
    const char* name;
    std::vector<ObjectSetup> objects;
    std::vector<RecordSetup> records;
    // Run after the objects and records are made and just before the call. The numbers given to
    // the recorder count calls of one method, so GetU32 2 is the second value read, whichever
    // property that is.
    std::function<void(CallRecorder&)> faults = {};
    HRESULT expected;
    std::vector<std::string> requests = {};  // what reached the driver, in order
    // Shows how far the call got: a record without an object ends it before the type test and is
    // not counted, while one passed over or failing its test is.
    U32 typeTests;                      // objects asked for their type
    // The library is loaded after the name is read but before the name is judged, so a refused
    // name still costs one load and a failed name read costs none.
    U32 loads;                          // driver loads (each one released)
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The four properties that go out have different values, so a request line also shows whether the
// right one was read. PropFifoRxMin has a value too, so its absence from the requests is not for
// want of one; PropStandard has none.
const std::map<PropertyId, U32> kSettings = {
    {PropTransceiverMode, 2}, {PropForceFifoEnable, 1}, {PropRxFifo, 8}, {PropTxFifo, 16}, {PropFifoRxMin, 1}};

ObjectSetup Port(const std::u16string& name) { return {name, kSettings}; }
// Named after a port that the rack does have, so a board wrongly taken for a port would show up as
// a successful request.
ObjectSetup Board() { return {u"COM2", kSettings, BoardClassId}; }

// COM and U+0080 as the C locale converts it: no character natively; the
// Windows C runtime's C locale takes the units below 0x100 as their bytes.
#if defined(_WIN32)
const char* const kFirstBeyondAsciiRequest = "[COM\x80] TxFIFO=16 refused";
#else
// One unit that fails to convert empties the whole name: the leading COM is lost as well, and the
// request goes out with an empty resource.
const char* const kFirstBeyondAsciiRequest = "[] TxFIFO=16 refused";
#endif

// Results depend on the rack of the fixture: COM1 to COM3 accept everything, COM4 refuses TxFIFO,
// and any other name is refused by the driver. In the refusal case COM1 takes 16, COM4 takes
// RxFIFO=8 and then refuses TxFIFO; its second RxFIFO and the record for COM3 are never tried,
// which gives two type tests and two loads for three records. Seven bytes is the longest name
// sent: COM1234 reaches the driver and fails there with Fail, COM12345 is turned away before any
// request with InvalidArg.
const Case kCases[] = {
    {.name = "EveryMappedPropertyGoesOutWithTheObjectsValue",
     .objects = {Port(u"COM1")},
     .records = {{0, {PropTxFifo, PropStandard, PropTransceiverMode, PropRxFifo, PropForceFifoEnable}}},
     .expected = status::Ok,
     .requests = {"[COM1] TxFIFO=16", "[COM1] TransceiverMode=2", "[COM1] RxFIFO=8", "[COM1] ForceFifoEnable=1"},
     .typeTests = 1,
     .loads = 1},
    {.name = "OnlyUnmappedPropertiesSendNothing",
     .objects = {Port(u"COM1")},
     .records = {{0, {PropFifoRxMin, PropStandard}}},
     .expected = status::Ok,
     .typeTests = 1,
     .loads = 1},
    {.name = "NoPropertiesAndNoArraySendNothing",
     .objects = {Port(u"COM1")},
     .records = {{0, {}, false}},
     .expected = status::Ok,
     .typeTests = 1,
     .loads = 1},
    {.name = "AMappedPropertyListedTwiceIsSentTwice",
     .objects = {Port(u"COM1")},
     .records = {{0, {PropRxFifo, PropRxFifo}}},
     .expected = status::Ok,
     .requests = {"[COM1] RxFIFO=8", "[COM1] RxFIFO=8"},
     .typeTests = 1,
     .loads = 1},
    {.name = "EachPortRecordHasAChannelOfItsOwn",
     .objects = {Port(u"COM1"), Port(u"COM3")},
     .records = {{0, {PropTxFifo}}, {1, {PropRxFifo}}},
     .expected = status::Ok,
     .requests = {"[COM1] TxFIFO=16", "[COM3] RxFIFO=8"},
     .typeTests = 2,
     .loads = 2},
    {.name = "ObjectsThatAreNotPortsArePassedOver",
     .objects = {Board(), Board()},
     .records = {{0, {PropTxFifo}}, {1, {PropTxFifo}}},
     .expected = status::False,
     .typeTests = 2,
     .loads = 0},
    {.name = "ASkippedRecordAfterAProcessedOneKeepsSOk",
     .objects = {Port(u"COM1"), Board()},
     .records = {{0, {PropTxFifo}}, {1, {PropTxFifo}}},
     .expected = status::Ok,
     .requests = {"[COM1] TxFIFO=16"},
     .typeTests = 2,
     .loads = 1},
    {.name = "AnyTypeAnswerButOneIsAPort",
     .objects = {Board()},
     .records = {{0, {PropTxFifo}}},
     .faults =
         [](CallRecorder& recorder) {
             // Replaces the answer given for the board by 2. The same kind of object is passed
             // over when the store's own answer stands, so the request to COM2 comes from this
             // value alone.
             recorder.RewriteCall(StoreMethod::IsType, 1, [](StoreCall& call, HRESULT result) {
                 *static_cast<U32*>(call.out) = 2;
                 // The status stays the store's own; a failing one would end the call at the type
                 // test.
                 return result;
             });
         },
     .expected = status::Ok,
     .requests = {"[COM2] TxFIFO=16"},
     .typeTests = 1,
     .loads = 1},
    {.name = "TheDriverRefusingTheSecondRecordEndsTheCall",
     .objects = {Port(u"COM1"), Port(u"COM4"), Port(u"COM3")},
     .records = {{0, {PropTxFifo}}, {1, {PropRxFifo, PropTxFifo, PropRxFifo}}, {2, {PropTxFifo}}},
     .expected = status::Fail,
     .requests = {"[COM1] TxFIFO=16", "[COM4] RxFIFO=8", "[COM4] TxFIFO=16 refused"},
     .typeTests = 2,
     .loads = 2},
    {.name = "AFailingReadOfTheSecondMappedPropertyEndsWithItsStatus",
     .objects = {Port(u"COM1")},
     .records = {{0, {PropTxFifo, PropStandard, PropRxFifo, PropTransceiverMode}}},
     .faults = [](CallRecorder& recorder) { recorder.FailCall(StoreMethod::GetU32, 2, status::InvalidArg); },
     .expected = status::InvalidArg,
     .requests = {"[COM1] TxFIFO=16"},
     .typeTests = 1,
     .loads = 1},
    {.name = "AFailingTypeTestEndsWithItsStatus",
     .objects = {Port(u"COM1"), Port(u"COM3")},
     .records = {{0, {PropTxFifo}}, {1, {PropTxFifo}}},
     .faults = [](CallRecorder& recorder) { recorder.FailCall(StoreMethod::IsType, 2, kNotFound); },
     .expected = kNotFound,
     .requests = {"[COM1] TxFIFO=16"},
     .typeTests = 2,
     .loads = 1},
    {.name = "AFailingNameReadThatStillWroteItsTextEndsWithItsStatus",
     .objects = {Port(u"COM1")},
     .records = {{0, {PropTxFifo}}},
     .faults =
         [](CallRecorder& recorder) {
             // AfterWork makes the store write the text and then report failure, so the caller
             // holds a text although the read failed. The check in Apply demands that it is freed
             // all the same.
             recorder.FailCall(StoreMethod::GetString, 1, status::OutOfMemory, FaultTiming::AfterWork);
         },
     .expected = status::OutOfMemory,
     .typeTests = 1,
     .loads = 0},
    {.name = "APortWithoutANameEndsWithTheStoresStatus",
     .objects = {{std::nullopt, kSettings}},
     .records = {{0, {PropTxFifo}}},
     .expected = kNotFound,
     .typeTests = 1,
     .loads = 0},
    {.name = "ANameOfSevenCharactersGoesOutWhole",
     .objects = {Port(u"COM1234")},
     .records = {{0, {PropTxFifo}}},
     .expected = status::Fail,
     .requests = {"[COM1234] TxFIFO=16 refused"},
     .typeTests = 1,
     .loads = 1},
    {.name = "ANameOfEightCharactersIsRefused",
     .objects = {Port(u"COM1"), Port(u"COM12345"), Port(u"COM3")},
     .records = {{0, {PropTxFifo}}, {1, {PropTxFifo}}, {2, {PropTxFifo}}},
     .expected = status::InvalidArg,
     .requests = {"[COM1] TxFIFO=16"},
     .typeTests = 2,
     .loads = 2},
    {.name = "AVeryLongNameIsRefused",
     .objects = {Port(u"COM" + std::u16string(100000, u'1'))},
     .records = {{0, {PropTxFifo}}},
     .expected = status::InvalidArg,
     .typeTests = 1,
     .loads = 1},
    {.name = "ANameHandedOutAsNoTextIsRefused",
     .objects = {Port(u"COM1"), Port(u"COM3")},
     .records = {{0, {PropTxFifo}}, {1, {PropTxFifo}}},
     // Answered with success while writing nothing.
     .faults = [](CallRecorder& recorder) { recorder.FailCall(StoreMethod::GetString, 2, status::Ok); },
     .expected = status::InvalidArg,
     .requests = {"[COM1] TxFIFO=16"},
     .typeTests = 2,
     .loads = 2},
    // No character beyond 0x7F converts in the C locale, on either system.
    {.name = "ANameThatCannotBeConvertedGoesOutEmpty",
     .objects = {Port(u"CO\u4E2D")},
     .records = {{0, {PropTxFifo, PropRxFifo}}},
     .expected = status::Fail,
     .requests = {"[] TxFIFO=16 refused"},
     .typeTests = 1,
     .loads = 1},
    // The first unit above 0x7F is converted like the others, never copied
    // as a byte of its own value.
    {.name = "ANameWithTheFirstUnitBeyondAsciiIsConverted",
     .objects = {Port(u"COM\u0080")},
     .records = {{0, {PropTxFifo}}},
     .expected = status::Fail,
     .requests = {kFirstBeyondAsciiRequest},
     .typeTests = 1,
     .loads = 1},
    {.name = "ARecordWithoutAnObjectEndsWithPointerError",
     .objects = {Port(u"COM1"), Port(u"COM3")},
     .records = {{0, {PropTxFifo}}, {kNoObject, {PropTxFifo}}, {1, {PropTxFifo}}},
     .expected = status::Pointer,
     .requests = {"[COM1] TxFIFO=16"},
     .typeTests = 1,
     .loads = 1},
    {.name = "PropertiesCountedWithoutAnArrayEndWithPointerError",
     .objects = {Port(u"COM1"), Port(u"COM2"), Port(u"COM3")},
     .records = {{0, {PropTxFifo}}, {1, {PropTxFifo}, false}, {2, {PropTxFifo}}},
     .expected = status::Pointer,
     .requests = {"[COM1] TxFIFO=16"},
     .typeTests = 2,
     .loads = 2},
};

// The fixture already derives from a GoogleTest test class, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class ApplyCase : public ApplyPortChangesTest, public ::testing::WithParamInterface<Case> {};

// Builds the case's objects and records, arms its faults and makes one call. Apply checks
// references, texts and driver releases itself, so the body compares only the result, the requests
// and the two counts.
TEST_P(ApplyCase, SendsWhatTheRecordsAskAndEndsWithItsResult) {
    const Case& c = GetParam();
    // Filled in the order of the case's objects, so that a record's object index is also an index
    // into this list.
    std::vector<ObjectId> ids;
    for (const ObjectSetup& object : c.objects) ids.push_back(AddObject(object.name, object.values, object.classId));
    std::vector<ChangeRecord> records;
    for (const RecordSetup& record : c.records) {
        if (record.object == kNoObject) {
            // Built by hand because Record needs an object to look up. The array pointer leads
            // into the static case table, which outlives the call.
            records.push_back({nullptr, static_cast<U32>(record.properties.size()), record.properties.data()});
        } else {
            // Record keeps its own copy of the property list in the fixture, in a deque whose
            // elements stay put as more are added, so earlier records keep valid pointers.
            records.push_back(Record(ids[record.object], record.properties, record.withArray));
        }
    }
    // Calling an empty std::function would throw, and most cases set no fault.
    if (c.faults) c.faults(recorder);

    EXPECT_EQ(Apply(records), c.expected);
    EXPECT_EQ(DescribedRequests(), c.requests);
    U32 typeTests = 0;
    // Each type test must ask for the port class, including those for boards.
    for (const StoreCall& call : recorder.StatusCalls()) {
        if (call.method != StoreMethod::IsType) continue;
        ++typeTests;
        EXPECT_EQ(call.number, 1u);
        EXPECT_EQ(call.classId, PortClassId);
    }
    EXPECT_EQ(typeTests, c.typeTests) << "records looked at";
    EXPECT_EQ(simserial::Loads().loads, c.loads);
}

// The case name becomes the last part of the test name, so names in the table must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, ApplyCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& tested) { return std::string(tested.param.name); });

// Calls that end before any record is looked at: neither the store nor the
// driver hears of them.
TEST_F(ApplyPortChangesTest, CallsThatLookAtNoRecordCallNothing) {
    // A record that would go through by itself, so each refusal below comes from the other
    // arguments.
    const ChangeRecord port = Record(AddObject(u"COM1", kSettings), {PropTxFifo});
    struct Call {
        U32 a1, a3, count;
        const ChangeRecord* records;
        HRESULT expected;
    };
    // The rows also fix the order of the checks. A nonzero first argument with no records gives
    // Fail, not False, so a1 and a3 are judged before the count; no records with a null array
    // gives False, so the pointer matters only when the count is above zero.
    const Call calls[] = {
        {0, 0, 0, nullptr, status::False},
        {0, 0, 0, &port, status::False},
        {1, 0, 0, nullptr, status::Fail},
        {0, 1, 1, &port, status::Fail},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 1, &port, status::Fail},
        {0, 0, 2, nullptr, status::Pointer},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(testing::Message() << "a1 " << call.a1 << ", a3 " << call.a3 << ", " << call.count << " records");
        // Called directly because Apply takes both count and pointer from one vector and could not
        // pass two records with a null array, or none with a valid one.
        EXPECT_EQ(expert->ApplyPortChanges(call.a1, 0, call.a3, 0, call.count, call.records), call.expected);
        ExpectNothingLeftBehind();
    }
    EXPECT_THAT(recorder.Calls(), IsEmpty());
    EXPECT_THAT(simserial::Log(), IsEmpty());
    EXPECT_EQ(simserial::Loads().loads, 0u);
}

// Each value is read just before it is sent, so a failing read leaves the earlier requests already
// made. PropStandard leaves no event: an unmapped property is not even read. One library load
// serves the whole record and ends before the object is given back.
TEST_F(ApplyTimelineTest, OneProcessedRecordInTheOrderOfItsOutsideCalls) {
    const ObjectId port = AddObject(u"COM3", kSettings);
    EXPECT_EQ(Apply({Record(port, {PropTxFifo, PropStandard, PropRxFifo})}), status::Ok);
    EXPECT_THAT(Events(),
                ElementsAre("AddRef", "IsType", "GetString PropPortName", "driver loaded", "text freed",
                            "GetU32 PropTxFifo", "[COM3] TxFIFO=16", "GetU32 PropRxFifo", "[COM3] RxFIFO=8",
                            "driver released", "Release"));
}

// The name is judged only once the library is loaded, hence a load and release with no value read
// between them.
TEST_F(ApplyTimelineTest, ARefusedNameIsFreedAndTheDriverReleasedWithoutARequest) {
    const ObjectId port = AddObject(u"COM12345", kSettings);
    EXPECT_EQ(Apply({Record(port, {PropTxFifo})}), status::InvalidArg);
    EXPECT_THAT(Events(), ElementsAre("AddRef", "IsType", "GetString PropPortName", "driver loaded",
                                               "text freed", "driver released", "Release"));
}

// The board bears the name of a working port, yet its name is not read: the type alone decides.
TEST_F(ApplyTimelineTest, ASkippedObjectIsOnlyAskedForItsType) {
    const ObjectId board = AddObject(u"COM1", kSettings, BoardClassId);
    EXPECT_EQ(Apply({Record(board, {PropTxFifo})}), status::False);
    EXPECT_THAT(Events(), ElementsAre("AddRef", "IsType", "Release"));
}

// Sets the process's locale for one test and puts the C locale back.
class ScopedLocale {
public:
    // setlocale returns null and changes nothing when the system lacks the locale, so callers must
    // ask set() before relying on it.
    explicit ScopedLocale(const char* name) : set_(std::setlocale(LC_ALL, name) != nullptr) {}
    // The locale belongs to the whole process, and the table's cases on unconvertible names expect
    // the C locale. The destructor also runs when a test is skipped or returns early.
    ~ScopedLocale() { std::setlocale(LC_ALL, "C"); }
    // A copy would put the C locale back when it is destroyed, while the original is still in use.
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    bool set() const { return set_; }

private:
    bool set_;
};

// A locale in which U+4E2D converts to more than one byte: UTF-8, or the
// Japanese code page of Windows.
#if defined(_WIN32)
constexpr const char* kMultibyteLocale = ".932";
// One byte for the letter and two for U+4E2D: three in all, within the limit of seven.
constexpr const char* kConvertedName = "C\x92\x86";
#else
constexpr const char* kMultibyteLocale = "C.UTF-8";
// One byte for the letter and three for U+4E2D: four in all, within the limit of seven.
constexpr const char* kConvertedName = "C\xE4\xB8\xAD";
#endif

// Two names tell the two halves apart: the short one shows which bytes reach the driver, the long
// one that the limit counts bytes after conversion.
TEST_F(ApplyPortChangesTest, NamesAreConvertedInTheCurrentLocaleAndMeasuredAfterwards) {
    ScopedLocale locale(kMultibyteLocale);
    if (!locale.set()) GTEST_SKIP() << "no locale " << kMultibyteLocale;
    const ObjectId shortName = AddObject(u"C\u4E2D", kSettings);
    // Six characters would fit if characters were counted. Converted they take 3 + 3 * 3 = 12
    // bytes in UTF-8, or 3 + 3 * 2 = 9 in the Japanese code page.
    const ObjectId longAfterConversion = AddObject(u"COM\u4E2D\u4E2D\u4E2D", kSettings);

    // Fail is the driver's refusal and shows that the name was sent; a name turned away by its
    // length would give InvalidArg.
    EXPECT_EQ(Apply({Record(shortName, {PropTxFifo})}), status::Fail) << "no such port in the driver";
    EXPECT_THAT(DescribedRequests(), ElementsAre("[" + std::string(kConvertedName) + "] TxFIFO=16 refused"));

    EXPECT_EQ(Apply({Record(longAfterConversion, {PropTxFifo})}), status::InvalidArg)
        << "six characters, more than seven bytes";
    // The log still holds the first call's request, so one entry means that the second call added
    // none.
    EXPECT_EQ(simserial::Log().size(), 1u) << "no request for the refused name";
}

}  // namespace
