// The lines that diagnostics write: for a detection, an apply, an import
// and a board comparison with failures injected, a line where each
// failure happens, naming the step, the port or board, and the driver
// request or store call with its status; and one closing line per call
// with its arguments, counts, time and result.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "diagnostics/diagnostics_fixture.h"
#include "diagnostics/operation_diagnostics.h"
#include "expert/apply_fixture.h"
#include "publish/detection_fixture.h"
#include "serialkiv/expert_interfaces.h"

namespace {

using memstore::CallRecorder;
using memstore::StoreMethod;
using nlohmann::json;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr HRESULT kInjected = memstore::kInjectedFailure;
// How a line is expected to show kInjected: the status in hexadecimal, then "unknown" where other
// statuses have their name, as in "0x80004005 E_FAIL".
constexpr char kInjectedText[] = "0x80071234 unknown";

// The driver's refusals in its log; but for the one that ends a call, each
// left an attribute at its default.
std::size_t RefusedRequests() {
    // Counts what the driver's log holds at the time of the call, so it must be called after the
    // detection under test and before another rack is loaded or another detection runs.
    std::size_t refused = 0;
    for (const simserial::LoggedRequest& request : simserial::Log()) refused += request.succeeded ? 0 : 1;
    return refused;
}

// The order of the members matters. The setting is initialised from file.path, so the file must be
// declared first; at the end the variable is removed before the file is deleted, so no line can be
// written to a file that is already gone.
class DetectionLinesTest : public DetectionTest {
protected:
    DiagnosticsFile file;
    DiagnosticsSetting setting{file.path.string()};
};

// One injected failure and the two lines it must lead to: the failure line, put together from
// failureAt and failure, and the closing line, put together from found, result and the counts that
// the loop works out.
struct DetectionCase {
    const char* what;
    // Changes the rack before it is loaded, and the store and its recorder before the detection is
    // called. A rack changed after loading would leave the driver as it was.
    std::function<void(json& rack, memstore::MemoryStore& store, CallRecorder& recorder)> arrange;
    const char* failureAt;  // step and subject
    std::string failure;
    const char* found;  // the closing line's arguments
    const char* result;
    // Subtracted from all the refused requests to get the defaults used. When the port list is
    // refused, that one refusal ends the call and replaces no attribute: 1 - 1 leaves 0 defaults.
    // A list that is merely short was answered, so that case keeps 0 here.
    std::size_t endingRefusals = 0;  // the refused requests that end the call
    // The recorder sees a Release made by a hook just like one made by the module, so the expected
    // reference calls must be lowered by this number.
    std::size_t ownReleases = 0;     // of the arrangement's hooks, not the module's
};

TEST_F(DetectionLinesTest, EachFailureNamesItsStepSubjectAndCallAndTheCallEndsWithItsCounts) {
    // The number given to FailCall picks which call of that method fails, counted from 1: the
    // third SetU32 is the one that writes FifoRxMax of COM1. The result is mostly the failing
    // call's own status, but a board that cannot be hung under the parent ends the detection with
    // E_FAIL.
    const DetectionCase cases[] = {
        {"the board's unique identifier is refused",
         [](json& rack, auto&, auto&) { rack["driver"]["failRequests"] = {47}; }, "enumeration, COM3",
         "driver request GetU32 COM3 \"UniqueId\" refused: 0x80004005 E_FAIL", "boards changed 0",
         "0x80004005 E_FAIL", 1},
        {"the port list is refused", [](json& rack, auto&, auto&) { rack["driver"]["listPortsFails"] = true; },
         "enumeration", "driver request ListPorts refused: 0x80004005 E_FAIL",
         "boards changed 0", "0x80004005 E_FAIL", 1},
        {"the port list is short", [](json& rack, auto&, auto&) { rack["driver"]["listPortsLength"] = 100; },
         "enumeration", "driver request ListPorts answered a presence map of length 100: 0x80004005 E_FAIL",
         "boards changed 0", "0x80004005 E_FAIL"},
        {"the fast storage is refused",
         [](json&, auto&, CallRecorder& r) { r.FailCall(StoreMethod::QueryInterface, 1, kInjected); },
         "fast-storage query", std::string("store call IcwzStorage::QueryInterface: ") + kInjectedText,
         "boards changed 0", kInjectedText},
        {"an old board object's identity cannot be read",
         [](json&, memstore::MemoryStore& oldStore, CallRecorder& r) {
             // No board of the rack has this identity, so the object stands for one left by an
             // earlier detection. As its text cannot be read, the line can name it only by its
             // number, "board object 1".
             oldStore.SetValue(oldStore.AddObject(BoardClassId), PropBoardIdentity, u"gone");
             r.FailCall(StoreMethod::GetString, 1, kInjected);
         },
         "reconciliation, board object 1",
         std::string("store call IcwzObject::GetString BoardIdentity 0xB8C0001A: ") + kInjectedText,
         "boards changed 0", kInjectedText},
        {"an old board object that matches no board cannot be removed",
         [](json&, memstore::MemoryStore& oldStore, CallRecorder& r) {
             // Here the identity is read before the removal fails, so the line names the object by
             // it; the last letter lies outside ASCII and comes out as '?'.
             oldStore.SetValue(oldStore.AddObject(BoardClassId), PropBoardIdentity, u"gone \u00E9");
             r.FailCall(StoreMethod::RemoveObject, 1, memstore::kNotFound);
         },
         "reconciliation, board object \"gone ?\"",
         "store call IcwzFastStorage::RemoveObject: 0x80070490 HRESULT_FROM_WIN32(ERROR_NOT_FOUND)",
         "boards changed 1", "0x80070490 HRESULT_FROM_WIN32(ERROR_NOT_FOUND)"},
        {"a port value cannot be written",
         [](json&, auto&, CallRecorder& r) { r.FailCall(StoreMethod::SetU32, 3, kInjected); }, "port publication, COM1",
         std::string("store call IcwzObject::SetU32 FifoRxMax 0x58C00048: ") + kInjectedText,
         "boards changed 0", kInjectedText},
        {"the store hands out no port object",
         [](json&, auto&, CallRecorder& r) {
             // Makes the call succeed without an object: the status stays as the store gave it and
             // only the pointer is cleared. The module has to notice the null itself, and reports
             // it as E_FAIL.
             r.RewriteCall(StoreMethod::CreateInstance, 1, [](memstore::StoreCall& call, HRESULT result) {
                 auto** object = static_cast<IcwzObject**>(call.out);
                 // The store has already handed out a reference with the object. Without this
                 // Release, clearing the pointer would lose that reference and the check of
                 // unbalanced references below would fail. It is the one counted in ownReleases.
                 if (*object != nullptr) (*object)->Release();
                 *object = nullptr;
                 return result;
             });
         },
         "port publication, COM1", "IcwzStorage::CreateInstance handed out no object: 0x80004005 E_FAIL",
         "boards changed 0", "0x80004005 E_FAIL", 0, 1},
        {"a board cannot be hung under the parent",
         [](json&, auto&, CallRecorder& r) { r.FailCall(StoreMethod::AddToReferenceArray, 1, kInjected); },
         "board publication, board 1 \"1234Quad RS-232\"",
         std::string("store call IcwzObject::AddToReferenceArray Children 0xEEC0000C: ") + kInjectedText,
         "boards changed 1", "0x80004005 E_FAIL"},
    };
    // Each case gets its own rack, store and recorder, and starts without a file, so neither an
    // injected failure nor a line carries over from the case before.
    for (const DetectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(file.path);
        json rack = RealisticRack();
        memstore::MemoryStore caseStore;
        CallRecorder caseRecorder;
        caseStore.SetHooks(&caseRecorder);
        const ObjectId caseParent = caseStore.AddObject(kHostParentClass);
        c.arrange(rack, caseStore, caseRecorder);
        simserial::LoadRack(rack);
        std::uint8_t flag = 0xAA;
        // Taken right before the call, since SeenCounts subtracts it from the allocator's running
        // total; a text freed in between would be counted as the module's.
        const U32 freesBefore = AllocatorCounts().frees;
        const HRESULT result =
            ModuleUnderTest().exports().detectBoards(caseStore.Storage(), caseStore.Object(caseParent), &flag);
        EXPECT_NE(result, status::Ok);

        const std::vector<std::string> lines = file.Lines();
        // Guards lines.back() below, which is undefined on an empty vector. An ASSERT leaves the
        // whole test, so the cases after this one would not run.
        ASSERT_FALSE(lines.empty());
        EXPECT_THAT(lines, Contains(FailureAt(std::string("SerialKiv_DetectBoards: ") + c.failureAt, c.failure)));
        // The expected counts come from what the driver's log, the recorder and the allocator saw,
        // not from fixed numbers, so a change in how many calls a detection makes does not break
        // the cases as long as the module counts them correctly.
        ClosingCounts counts =
            SeenCounts(simserial::Log().size(), caseRecorder, freesBefore, RefusedRequests() - c.endingRefusals);
        counts.referenceCalls -= c.ownReleases;
        EXPECT_THAT(lines.back(), Closing(std::string("SerialKiv_DetectBoards ") + c.found, counts, c.result));
        EXPECT_THAT(caseStore.UnbalancedReferences(), IsEmpty());
    }
}

// Each attribute left at its default gets a line of its own only when the
// setting asks for detail; the closing line counts them either way. The
// second detection finds the first one's boards, reading their texts.
TEST_F(DetectionLinesTest, RefusedAttributeReadsAreCountedAndEachNamedOnlyWhenVerbose) {
    // The order of the two passes matters: both use the fixture's store. The plain pass finds it
    // without boards and changes them, the verbose pass finds the same boards again, hence "boards
    // changed 1" and then "boards changed 0" below.
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "plain");
        // Replaces the fixture's setting for one pass. Its destructor removes the variable and
        // does not restore the earlier value, so each pass has to set it anew.
        const DiagnosticsSetting detail((verbose ? "verbose:" : "") + file.path.string());
        std::filesystem::remove_all(file.path);
        // The recorder is shared by both passes; without clearing it, the second pass would also
        // count the store calls of the first.
        recorder.ClearCalls();
        const U32 freesBefore = AllocatorCounts().frees;
        EXPECT_EQ(Detect(RealisticRack()), status::Ok);
        const std::vector<std::string> lines = file.Lines();
        const auto standard = FailureAt("SerialKiv_DetectBoards: enumeration, COM2",
                                        "driver request GetText COM2 \"Standard\" refused: default used");
        const auto fifoMinimum = FailureAt("SerialKiv_DetectBoards: enumeration, COM6",
                                           "driver request GetU32 COM6 \"FifoRxMin\" refused: default used");
        if (verbose) {
            EXPECT_THAT(lines, Contains(standard));
            EXPECT_THAT(lines, Contains(fifoMinimum));
            // One line for each refused request and one closing line. This holds because no
            // refusal ends this call: each of them led to a default.
            EXPECT_EQ(lines.size(), RefusedRequests() + 1);
        } else {
            EXPECT_THAT(lines, ElementsAre(::testing::_));
        }
        ASSERT_FALSE(lines.empty());
        // Makes sure that the rack really refuses several reads; with none the comparison above
        // would prove nothing. More than one also means that the closing line uses the plural,
        // "attributes unanswered, defaults used".
        EXPECT_GT(RefusedRequests(), 1u);
        EXPECT_THAT(lines.back(), Closing(std::string("SerialKiv_DetectBoards found 10 ports and 3 boards, boards changed ") +
                                              (verbose ? "0" : "1"),
                                          SeenCounts(simserial::Log().size(), recorder, freesBefore, RefusedRequests()),
                                          "0x00000000 S_OK"));
    }
}

TEST_F(DetectionLinesTest, MissingArgumentsAreNamed) {
    // The parent is given and the other two are not, so the line must name the storage and the
    // flag but not the parent. The counts of 0 show that the arguments are checked before any
    // request or store call.
    EXPECT_EQ(ModuleUnderTest().exports().detectBoards(nullptr, store.Object(parent), nullptr), status::InvalidArg);
    EXPECT_THAT(file.Lines(), ElementsAre(Closing("SerialKiv_DetectBoards no storage, no flag", 0, 0,
                                                  "0x80070057 E_INVALIDARG")));
}

// A board name of odd bytes, longer than its field: the line stays plain
// text within its length (CheckedLines checks every line).
TEST_F(DetectionLinesTest, ABoardNameOfAnyBytesStaysPlainTextWithinTheLine) {
    json rack = RealisticRack();
    // Thirteen characters before the x's: "Quad ", two control bytes, a blank, a quotation mark,
    // the two bytes of one UTF-8 letter, a quotation mark and a blank. Each of the four odd bytes
    // becomes its own '?', while the quotation marks are printable and stay.
    RackBoardAttributes(rack, 0)["KIV_Name"] = std::string("Quad \x01\x7F \"\xC3\xA9\" ") + std::string(80, 'x');
    // The failure is there to get a line that names the board. The detection itself then ends with
    // E_FAIL, not with the injected status, which appears in the failure line.
    recorder.FailCall(StoreMethod::AddToReferenceArray, 1, kInjected);
    EXPECT_EQ(Detect(rack), status::Fail);
    // The quoted text holds 63 characters: the 4 of "1234" in front of the name, the 13 that open
    // the name, and as many x's as still fit, 63 - 4 - 13 = 46 of the 80.
    EXPECT_THAT(file.Lines(), Contains(FailureAt("SerialKiv_DetectBoards: board publication, board 1 \"1234Quad ?? \"??\" " +
                                                     std::string(63 - 4 - 13, 'x') + "\"",
                                                 std::string("store call IcwzObject::AddToReferenceArray Children "
                                                             "0xEEC0000C: ") +
                                                     kInjectedText)));
}

// A host's sort compares boards by the thousand: a comparison writes its
// lines only when something is amiss, and every call only under
// "verbose:"; either way it counts its two store calls.
TEST_F(DetectionLinesTest, ABoardComparisonWritesOnlyWhatIsAmissUnlessVerbose) {
    ASSERT_EQ(Detect(RealisticRack()), status::Ok);
    const std::vector<ObjectId> boards = Boards();
    ASSERT_EQ(boards.size(), kRealisticBoards);
    IcwzObject* quad = store.Object(boards[0]);
    IcwzObject* octal = store.Object(boards[1]);
    IcwzObject* noBoard = store.Object(parent);
    const auto compare = ModuleUnderTest().exports().isSecondBoardGreater;
    using Lines = std::vector<::testing::Matcher<std::string>>;
    const auto unreadable = FailureAt("SerialKiv_IsSecondBoardGreater: board order, second board object",
                                      std::string("store call IcwzObject::GetID: ") + kInjectedText);
    struct Case {
        const char* what;
        IcwzObject* a;
        IcwzObject* b;
        U32 failingGetId;  // 0 for none
        std::uint8_t answer;
        Lines amiss;  // the lines written whether or not verbose; none: only the verbose closing line
        std::size_t storeCalls;
    };
    const Case cases[] = {
        {"two detected boards", quad, octal, 0, 1, {}, 2},
        {"the second object's identifier unreadable", quad, octal, 2, 1,
         {unreadable, Closing("SerialKiv_IsSecondBoardGreater", 0, 2, "answered 1")}, 2},
        {"no first object", nullptr, octal, 0, 1,
         {Closing("SerialKiv_IsSecondBoardGreater no first board object", 0, 0, "answered 1")}, 0},
        {"a first object that is no detected board", noBoard, octal, 0, 0,
         {Closing("SerialKiv_IsSecondBoardGreater first board object no detected board", 0, 2, "answered 0")}, 2},
        {"a second object that is no detected board", quad, noBoard, 0, 0,
         {Closing("SerialKiv_IsSecondBoardGreater second board object no detected board", 0, 2, "answered 0")}, 2},
    };
    for (const bool verbose : {false, true}) {
        const DiagnosticsSetting detail((verbose ? "verbose:" : "") + file.path.string());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (verbose ? ", verbose" : ""));
            std::filesystem::remove_all(file.path);
            if (c.failingGetId != 0) recorder.FailCall(StoreMethod::GetID, c.failingGetId, kInjected);
            EXPECT_EQ(compare(c.a, c.b), c.answer);
            recorder.ClearCalls();
            Lines expected = c.amiss;
            if (verbose && expected.empty())
                expected.push_back(Closing("SerialKiv_IsSecondBoardGreater", 0, c.storeCalls,
                                           c.answer != 0 ? "answered 1" : "answered 0"));
            EXPECT_THAT(file.Lines(), ::testing::ElementsAreArray(expected));
            // A comparison that writes no line neither opens nor makes the file.
            EXPECT_EQ(std::filesystem::exists(file.path), !expected.empty());
        }
    }
}

// The comparison and the import read the setting only while the last
// reading found it set; detection and apply read it at every call.
TEST_F(DetectionLinesTest, TheComparisonAndTheImportFollowTheLastReadingOfTheSetting) {
    const auto compare = ModuleUnderTest().exports().isSecondBoardGreater;
    const auto import = ModuleUnderTest().exports().importAdvancedSettings;
    ASSERT_EQ(Detect(RealisticRack()), status::Ok);
    // A comparison with an object that is no board writes its line.
    IcwzObject* a = store.Object(Boards()[0]);
    IcwzObject* b = store.Object(parent);
    std::filesystem::remove_all(file.path);

    compare(a, b);  // written
    SetEnvironmentVariableA(kDiagnosticsVariable, nullptr);
    compare(a, b);                              // reads: unset
    import(0, "COM1-and-more", 0, 0, 0, 0);     // not read again
    SetEnvironmentVariableA(kDiagnosticsVariable, file.path.string().c_str());
    compare(a, b);                              // not read again
    import(0, "COM1-and-more", 0, 0, 0, 0);     // not read again
    ModuleUnderTest().exports().detectBoards(nullptr, nullptr, nullptr);  // reads: set
    compare(a, b);                              // written
    import(0, "COM1-and-more", 0, 0, 0, 0);     // written
    const auto comparison =
        Closing("SerialKiv_IsSecondBoardGreater second board object no detected board", 0, 2, "answered 0");
    EXPECT_THAT(file.Lines(), ElementsAre(comparison,
                                          Closing("SerialKiv_DetectBoards no storage, no parent, no flag", 0, 0,
                                                  "0x80070057 E_INVALIDARG"),
                                          comparison,
                                          Closing("SerialKiv_ImportAdvancedSettings \"COM1-and-more\" force 0 tx 0 rx 0 "
                                                  "mode 0",
                                                  0, 0, "0x80004005 E_FAIL")));
}

// The closing line of a call with the longest arguments and counts of ten
// thousands: the counts give way, the time and the result stay whole.
TEST_F(DiagnosticsFileTest, AClosingLineTooLongForItsCountsKeepsItsTimeAndResult) {
    const DiagnosticsSetting setting(file.path.string());
    {
        // The inner block destroys the operation before the file is read, so that whatever it
        // writes at its end is there to be checked.
        diagnostics::Operation operation("SerialKiv_DetectBoards", diagnostics::Step::Enumeration);
        // An operation tests false when diagnostics are off; stopping here tells a setting that
        // was not picked up from a line that was cut wrongly.
        ASSERT_TRUE(operation);
        // The counts below would take 127 characters written in full. With these 200 that is 327,
        // more than the 255 bytes of a line even before the time and the result are added.
        operation.Describe().Text(std::string(200, 'a').c_str());
        for (int i = 0; i < 99999; ++i) {
            operation.CountDriverRequest();
            operation.CountDefaultUsed();
            operation.CountStoreCall();
            operation.CountReferenceCall();
            operation.CountTextFree();
        }
        operation.Ended(memstore::kNotFound);
    }
    // The first count and the beginning of the second must survive, "... " marks the cut, and the
    // time and the complete status name must still follow it.
    EXPECT_THAT(file.Lines(),
                ElementsAre(::testing::AllOf(::testing::HasSubstr(": 99999 driver requests, 99999 attributes"),
                                             ::testing::HasSubstr("... "), ::testing::Truly(GivesMilliseconds),
                                             ::testing::EndsWith(" ms: 0x80070490 HRESULT_FROM_WIN32(ERROR_NOT_FOUND)"))));
}

// The characters of a closing line's time, "0.087" in "...: 0.087 ms: ...".
std::size_t TimeWidth(const std::string& line) {
    const std::size_t unit = line.rfind(" ms: ");
    if (unit == std::string::npos) return 0;
    return unit - line.rfind(' ', unit - 1) - 1;
}

// A closing line of arguments that bring it to exactly its limit is kept
// whole; one character more and its counts are cut. The file's line end
// comes after either. The time's width is the one thing that can change
// from call to call (a call held up for 10 ms takes a digit more): a call
// whose time came out otherwise than the measured one is measured again.
TEST_F(DiagnosticsFileTest, AClosingLineAtItsLimitIsWholeAndOneCharacterMoreIsCut) {
    const DiagnosticsSetting setting(file.path.string());
    const auto closeWith = [&](const std::string& arguments) {
        std::filesystem::remove_all(file.path);
        {
            diagnostics::Operation operation("SerialKiv_DetectBoards", diagnostics::Step::Enumeration);
            operation.Describe().Text(arguments.c_str());
            operation.CountDefaultUsed();  // the counts' longest words, for arguments to reach the limit
            operation.CountDefaultUsed();
            operation.Ended(status::Ok);
        }
        const std::vector<std::string> lines = file.Lines();
        return lines.size() == 1 ? lines[0] : std::string();
    };
    struct Case {
        std::size_t over;  // characters beyond the limit
        bool cut;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.over);
        std::string measured;
        std::string line;
        for (int attempt = 0; attempt < 10 && (line.empty() || TimeWidth(line) != TimeWidth(measured)); ++attempt) {
            measured = closeWith("a");
            const std::size_t unargued = measured.size() - 1;
            ASSERT_LT(DiagnosticsLine::kCapacity - unargued, diagnostics::Arguments::kCapacity);
            line = closeWith(std::string(DiagnosticsLine::kCapacity - unargued + c.over, 'a'));
        }
        ASSERT_EQ(TimeWidth(line), TimeWidth(measured)) << line;
        EXPECT_EQ(line.size(), DiagnosticsLine::kCapacity) << line;
        EXPECT_EQ(line.find("... ") != std::string::npos, c.cut) << line;
        EXPECT_THAT(line, ::testing::EndsWith(" ms: 0x00000000 S_OK"));
    }
}

// Any line: at most its capacity before the line end, LF or CR LF alike.
TEST(DiagnosticsLine, AtItsLimitATextIsWholeAndOneByteMoreIsCutBeforeEitherLineEnd) {
    struct Case {
        std::size_t length;
        const char* lineEnd;
        std::size_t kept;
    };
    constexpr std::size_t kLimit = DiagnosticsLine::kCapacity;
    const Case cases[] = {{kLimit, "\n", kLimit}, {kLimit + 1, "\n", kLimit},
                          {kLimit, "\r\n", kLimit}, {kLimit + 1, "\r\n", kLimit}};
    for (const Case& c : cases) {
        DiagnosticsLine line;
        line.Text(std::string(c.length, 'x').c_str());
        EXPECT_EQ(line.WithLineEnd(c.lineEnd), std::string(c.kept, 'x') + c.lineEnd)
            << c.length << " characters, line end of " << std::strlen(c.lineEnd);
    }
}

// Runs applies against a store of the test's own. Apply notes the allocator's total, and Seen
// later compares it with the recorder and the allocator, so Seen has to be called after an Apply
// and before the next one or ClearCalls.
class ChangeLinesTest : public DiagnosticsFileTest {
protected:
    HRESULT Apply(const json& rack, const std::vector<ChangeRecord>& records) {
        simserial::LoadRack(rack);
        // Noted after the rack is loaded and directly before the apply, so that only texts freed
        // from here on count as the apply's.
        freesBefore = AllocatorCounts().frees;
        const HRESULT result = ApplyThroughNewExpert(records);
        EXPECT_THAT(store.UnbalancedReferences(), IsEmpty());
        return result;
    }

    // What the last apply's closing line should count.
    ClosingCounts Seen(std::size_t driverRequests) const { return SeenCounts(driverRequests, recorder, freesBefore); }

    memstore::MemoryStore store;
    CallRecorder recorder;
    U32 freesBefore = 0;
    DiagnosticsSetting setting{file.path.string()};
};

// The order decides which request fails below: the receive FIFO is sent first, so refusing the
// second request hits "TxFIFO".
constexpr PropertyId kFifos[] = {PropRxFifo, PropTxFifo};
constexpr PropertyId kMode[] = {PropTransceiverMode};

TEST_F(ChangeLinesTest, ApplyNamesTheRecordThePortAndTheFailingRequestOrCall) {
    const ObjectId first = AddPortObject(store, u"COM1", 14);
    const ObjectId board = store.AddObject(BoardClassId);
    const ObjectId second = AddPortObject(store, u"COM2", 129);
    // Eight characters, one too many for a driver request as the last apply of this test expects;
    // it is refused before the driver is asked.
    const ObjectId overlong = AddPortObject(store, u"COM12345", 1);
    // The board in the middle is no port: no request is made for it and no port name is read from
    // it, but it keeps its place in the numbering, so the second port is record 3.
    const std::vector<ChangeRecord> records = {
        {store.Object(first), 2, kFifos}, {store.Object(board), 1, kMode}, {store.Object(second), 1, kMode}};
    // Attached only now, so that the recorder does not see the objects being set up; the first
    // apply below is counted without clearing it.
    store.SetHooks(&recorder);

    // The second request is refused and the apply stops there: 2 requests in all, and record 3 is
    // not reached.
    EXPECT_EQ(Apply(TwoPortRack({{"failRequests", {2}}}), records), status::Fail);
    EXPECT_THAT(file.Lines(), ElementsAre(FailureAt("ApplyPortChanges: apply, record 1 \"COM1\"",
                                                    "driver request SetU32 COM1 \"TxFIFO\" = 14 refused: 0x80004005 E_FAIL"),
                                          Closing("ApplyPortChanges 3 records", Seen(2), "0x80004005 E_FAIL")));

    std::filesystem::remove_all(file.path);
    recorder.ClearCalls();
    // The first GetString reads the name of record 1 and the second that of record 3, as the
    // board's name is not read. With its name unread, the line can give only the record's number.
    // Both FIFO requests of record 1 have gone out by then, hence Seen(2).
    recorder.FailCall(StoreMethod::GetString, 2, kInjected);
    EXPECT_EQ(Apply(TwoPortRack(), records), kInjected);
    EXPECT_THAT(file.Lines(), ElementsAre(FailureAt("ApplyPortChanges: apply, record 3",
                                                    std::string("store call IcwzObject::GetString PortName 0xB8C00043: ") +
                                                        kInjectedText),
                                          Closing("ApplyPortChanges 3 records", Seen(2), kInjectedText)));

    std::filesystem::remove_all(file.path);
    recorder.ClearCalls();
    EXPECT_EQ(Apply(TwoPortRack(), {{store.Object(overlong), 1, kMode}}), status::InvalidArg);
    EXPECT_THAT(file.Lines(), ElementsAre(FailureAt("ApplyPortChanges: apply, record 1",
                                                    "port name that no driver request can carry: 0x80070057 E_INVALIDARG"),
                                          Closing("ApplyPortChanges 1 record", Seen(0), "0x80070057 E_INVALIDARG")));
}

// A name that no code page holds reaches the driver as the empty text; the
// lines show it as they show any text, each unit outside plain ASCII a '?'.
TEST_F(ChangeLinesTest, APortNameThatDoesNotConvertIsShownAsTheStoreGaveIt) {
    // The two characters after "COM" are one UTF-16 unit each, so the line shows two '?'. The
    // request itself carries the empty text, which leaves two blanks in a row after "SetU32" in
    // the expected line.
    const ObjectId port = AddPortObject(store, u"COM\u4E2D\u6587", 1);
    store.SetHooks(&recorder);
    EXPECT_EQ(Apply(TwoPortRack(), {{store.Object(port), 1, kMode}}), status::Fail);
    EXPECT_THAT(file.Lines(), ElementsAre(FailureAt("ApplyPortChanges: apply, record 1 \"COM??\"",
                                                    "driver request SetU32  \"TransceiverMode\" = 1 refused: "
                                                    "0x80004005 E_FAIL"),
                                          Closing("ApplyPortChanges 1 record", Seen(1), "0x80004005 E_FAIL")));
}

TEST_F(ChangeLinesTest, ImportNamesThePortItsSettingsAndTheFailingRequest) {
    const auto import = ModuleUnderTest().exports().importAdvancedSettings;
    const json port = RackPort(3, {{"SerialControllerType", "16550"}, {"Standard", "RS-485"}});
    simserial::LoadRack({{"builtInPorts", {port}}});
    EXPECT_EQ(import(0, "COM3", 1, 2, 3, 1), status::Ok);
    simserial::LoadRack({{"builtInPorts", {port}}, {"driver", {{"failRequests", {2}}}}});
    // The second request is the refused one and the import ends with it: 2 requests instead of the
    // 6 of the successful import before.
    EXPECT_EQ(import(0, "COM3", 1, 2, 3, 1), status::Fail);
    // The escape ends after 01 because 't' is no hexadecimal digit. The name has 16 characters;
    // the line shows the first 15, with the control byte as '?', and no driver request is made for
    // it.
    EXPECT_EQ(import(0, "COM3\x01toolongname", 0, 0, 0, 0), status::Fail);
    EXPECT_EQ(import(0, nullptr, 0, 0, 0, 0), status::Fail);
    // Only the refused request has a failure line. The overlong and the missing name are told by
    // their closing lines alone, the null one as "(none)" without quotation marks.
    EXPECT_THAT(
        file.Lines(),
        ElementsAre(Closing("SerialKiv_ImportAdvancedSettings \"COM3\" force 1 tx 2 rx 3 mode 1", 6, 0, "0x00000000 S_OK"),
                    FailureAt("SerialKiv_ImportAdvancedSettings: import",
                              "driver request GetText COM3 \"SerialControllerType\" refused: 0x80004005 E_FAIL"),
                    Closing("SerialKiv_ImportAdvancedSettings \"COM3\" force 1 tx 2 rx 3 mode 1", 2, 0,
                            "0x80004005 E_FAIL"),
                    Closing("SerialKiv_ImportAdvancedSettings \"COM3?toolongnam\" force 0 tx 0 rx 0 mode 0", 0, 0,
                            "0x80004005 E_FAIL"),
                    Closing("SerialKiv_ImportAdvancedSettings (none) force 0 tx 0 rx 0 mode 0", 0, 0,
                            "0x80004005 E_FAIL")));
}

}  // namespace
