// Diagnostics never change what the module does: every scenario, with
// failures injected, makes the same store calls and driver requests in the
// same order, with the same results and out values, whatever the setting
// says: unset, a file, a file that cannot be opened, the debugger, either
// with detail, or a value that is no use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/diagnostics_fixture.h"
#include "expert/apply_fixture.h"
#include "object_id_text.h"
#include "publish/detection_fixture.h"
#include "serialkiv/expert_interfaces.h"
#include "support/store_objects.h"

namespace {

using memstore::CallRecorder;
using memstore::FaultTiming;
using memstore::MemoryStore;
using memstore::StoreMethod;
using nlohmann::json;

// The one status that these scenarios inject into store calls; as both the unset and the diagnosed
// run inject it at the same call, it must come back the same in both.
constexpr HRESULT kInjected = memstore::kInjectedFailure;

// Turns a store call into one line of text, so that two runs compare as plain strings and a
// mismatch prints readably. The out pointer is left out of it.
std::string Describe(const memstore::StoreCall& call) {
    std::ostringstream text;
    // `std::hex` stays in force for the rest of the stream: the number and the text's units below
    // come out in hexadecimal too.
    text << memstore::MethodName(call.method) << ' ' << memstore::ObjectIdText(call.object) << ' ' << std::hex
         << call.property << ' ' << call.number << ' ' << memstore::ObjectIdText(call.other) << ' '
         << memstore::ObjectIdText(call.classId);
    // Units go out as numbers, whatever characters they hold: u"old" adds " 6f 6c 64".
    for (const char16_t c : call.text) text << ' ' << static_cast<unsigned>(c);
    return text.str();
}

// The same for a driver request, in decimal. The flags print as 0 or 1, and a request that names
// no resource shows "(none)".
std::string Describe(const simserial::LoggedRequest& request) {
    std::ostringstream text;
    text << request.resource.value_or("(none)") << ' ' << request.code << ' ' << request.inSize << ' '
         << request.hadOutput << ' ' << request.outSize << ' ' << request.hadLength << ' ' << request.succeeded;
    if (request.input) {
        // Without the conversion to unsigned, the stream would write each byte as a character.
        for (const std::uint8_t byte : *request.input) text << ' ' << unsigned(byte);
    }
    return text.str();
}

// Everything that a scenario shows of the module's work.
struct Outcome {
    std::vector<std::string> results;  // statuses and out values, in order
    // One `Describe` line per recorded store call; filled by `Finish`, like the requests.
    std::vector<std::string> calls;
    std::vector<std::string> requests;
};

// A store with its recorder and a parent object, in the state before the run.
struct Host {
    // Must be declared before `parent`, whose initializer adds an object to it.
    MemoryStore store;
    CallRecorder recorder;
    ObjectId parent = store.AddObject(kHostParentClass);
    Outcome outcome;

    // Scenarios note results as they go; the calls and requests are gathered only at the end.
    void Note(const std::string& result) { outcome.results.push_back(result); }
    void Detect(const json& rack) {
        simserial::LoadRack(rack);
        // Neither 0 nor 1, so a flag that the module leaves unwritten shows as "changed 170".
        std::uint8_t changed = 0xAA;
        const HRESULT result =
            ModuleUnderTest().exports().detectBoards(store.Storage(), store.Object(parent), &changed);
        // The status prints as a signed decimal: E_FAIL, 0x80004005, reads -2147467259.
        Note(std::to_string(result) + " changed " + std::to_string(changed));
    }
    // Call it once, after the run: it appends to `outcome`. The driver's log does not belong to
    // this host, so it has to be read before another scenario loads its rack.
    Outcome Finish() {
        for (const memstore::StoreCall& call : recorder.Calls()) outcome.calls.push_back(Describe(call));
        for (const simserial::LoggedRequest& request : simserial::Log()) outcome.requests.push_back(Describe(request));
        return outcome;
    }
};

struct Scenario {
    const char* what;
    std::function<void(Host&)> run;
};

// A change record gives the length of its property list separately: 2 goes with this list, 1 with
// `kMode`.
constexpr PropertyId kFifos[] = {PropRxFifo, PropTxFifo};
constexpr PropertyId kMode[] = {PropTransceiverMode};

// Applies a port, a board and a second port in one call, so that the module has to get past a
// record that is no port. `driver` sets which requests the simulated driver refuses.
void ApplyThreeRecords(Host& host, const json& driver) {
    MemoryStore& store = host.store;
    const ObjectId first = AddPortObject(store, u"COM1", 16);
    const ObjectId second = AddPortObject(store, u"COM2", 16);
    const ObjectId board = store.AddObject(BoardClassId);
    const std::vector<ChangeRecord> records = {
        {store.Object(first), 2, kFifos}, {store.Object(board), 1, kMode}, {store.Object(second), 1, kMode}};
    store.SetHooks(&host.recorder);
    simserial::LoadRack(TwoPortRack(driver));
    host.Note(std::to_string(ApplyThroughNewExpert(records)));
}

// Loads the rack once for both imports, so the request numbers in `failRequests` run on from the
// first import into the second.
void ImportTwice(Host& host, const json& driver) {
    const json port = RackPort(3, {{"SerialControllerType", "Exar16c654"}, {"Standard", "RS-485"}});
    simserial::LoadRack({{"builtInPorts", {port}}, {"driver", driver}});
    const auto import = ModuleUnderTest().exports().importAdvancedSettings;
    host.Note(std::to_string(import(0, "COM3", 1, 3, 0, 2)));
    host.Note(std::to_string(import(0, "COM3", 0, 1, 2, 0)));
}

// Each entry runs many times, each time on a new host, so it must do the same work every time. It
// must also reach the driver at least once, or the test stops at its check of the unset run.
const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> scenarios = {
        {"a detection into an empty store, then over its own objects",
         [](Host& host) {
             host.store.SetHooks(&host.recorder);
             host.Detect(RealisticRack());
             // The second run finds the boards that the first one published, and so takes the path
             // for known boards.
             host.Detect(RealisticRack());
         }},
        {"a detection that removes an old board and fails writing a text after its work",
         [](Host& host) {
             // An identity that no board of the rack has, so the detection has an object to
             // remove.
             host.store.SetValue(host.store.AddObject(BoardClassId), PropBoardIdentity, u"old");
             host.store.SetHooks(&host.recorder);
             // With `AfterWork` the store does the write and still reports the failure.
             host.recorder.FailCall(StoreMethod::SetString, 5, kInjected, FaultTiming::AfterWork);
             host.Detect(RealisticRack());
         }},
        {"a detection whose unique identifier read is refused",
         [](Host& host) {
             host.store.SetHooks(&host.recorder);
             json rack = RealisticRack();
             // Request 47 of this rack reads COM3's unique identifier; its refusal ends the
             // detection.
             rack["driver"]["failRequests"] = {47};
             host.Detect(rack);
         }},
        {"board comparisons, one failing",
         [](Host& host) {
             host.store.SetHooks(&host.recorder);
             host.Detect(RealisticRack());
             std::vector<IcwzObject*> boards;
             for (const ObjectId& id : ObjectsOf(host.store, BoardClassId)) boards.push_back(host.store.Object(id));
             const auto compare = ModuleUnderTest().exports().isSecondBoardGreater;
             host.Note(std::to_string(compare(boards.at(0), boards.at(1))));
             host.Note(std::to_string(compare(boards.at(2), boards.at(0))));
             // Armed only here, so the two comparisons above run with no failure injected.
             host.recorder.FailCall(StoreMethod::GetID, 1, kInjected);
             host.Note(std::to_string(compare(boards.at(1), boards.at(2))));
         }},
        {"an apply whose second driver request is refused",
         [](Host& host) { ApplyThreeRecords(host, {{"failRequests", {2}}}); }},
        {"an apply whose second value read fails",
         [](Host& host) {
             host.recorder.FailCall(StoreMethod::GetU32, 2, kInjected);
             // An empty object, for a driver that refuses nothing; `{}` would make a JSON null.
             ApplyThreeRecords(host, json::object());
         }},
        {"an import, and one whose controller type is refused",
         [](Host& host) { ImportTwice(host, {{"failRequests", {8}}}); }},
    };
    return scenarios;
}

// A new host for each run: store, recorder and injected failures start afresh, so that only the
// setting can make two outcomes differ.
Outcome RunScenario(const Scenario& scenario) {
    Host host;
    // The debugger's lines go to standard error natively; they are not this test's business.
    ::testing::internal::CaptureStderr();
    scenario.run(host);
    ::testing::internal::GetCapturedStderr();
    return host.Finish();
}

// `text` with blanks after it, `length` characters in all.
std::string Padded(const std::string& text, std::size_t length) { return text + std::string(length - text.size(), ' '); }

constexpr char kRelativePath[] = "serialkiv-relative-lines.txt";

class UnchangedTest : public DiagnosticsFileTest {};

// Runs each scenario once with the setting unset, then once under each setting, and compares the
// outcomes line by line, order included.
TEST_F(UnchangedTest, EverySettingLeavesTheSameCallsRequestsAndResults) {
    const std::filesystem::path missingFolder = FreshScratchPath("missing-folder");
    const std::filesystem::path folder = FreshScratchPath("folder");
    std::filesystem::create_directory(folder);
    struct SettingCase {
        const char* what;
        std::string value;
        // Speaks of the fixture's file alone; what the other paths might leave behind is checked
        // after the loops.
        bool writesTheFile;
    };
    // The limit of 511 characters counts the blanks: the same path is used at 511 and ignored at
    // 512. "[" directly follows "Z" in ASCII, so it tests the upper bound of the drive letters.
    const SettingCase settings[] = {
        {"a file", file.path.string(), true},
        {"a file in a folder that does not exist", (missingFolder / "lines.txt").string(), false},
        {"a folder", folder.string(), false},
        {"the debugger", "debugger", false},
        {"the debugger in capitals, a blank after", "DEBUGGER ", false},
        {"the debugger with detail", " Verbose:debugger", false},
        {"a file with detail", "verbose:" + file.path.string(), true},
        {"a file between blanks", "  " + file.path.string() + "\t ", true},
        {"the longest setting read, blanks after a file", Padded(file.path.string(), 511), true},
        {"one character more", Padded(file.path.string(), 512), false},
        {"a relative path", kRelativePath, false},
        {"a drive path but for a digit", "1:\\" + file.path.filename().string(), false},
        {"a drive path but for the character after Z", "[:\\" + file.path.filename().string(), false},
        {"a word that only begins with the keyword", "debuggers", false},
        {"the empty text", "", false},
        {"a path too long to be one", std::string(600, 'x'), false},
    };
    for (const Scenario& scenario : Scenarios()) {
        SCOPED_TRACE(scenario.what);
        const Outcome unset = RunScenario(scenario);
        // Two empty lists would compare equal and prove nothing.
        ASSERT_FALSE(unset.requests.empty());
        for (const SettingCase& setting : settings) {
            SCOPED_TRACE(setting.what);
            // Otherwise a file from the setting before would pass for one written by this run.
            std::filesystem::remove_all(file.path);
            const DiagnosticsSetting on(setting.value);
            const Outcome diagnosed = RunScenario(scenario);
            EXPECT_EQ(diagnosed.results, unset.results);
            EXPECT_EQ(diagnosed.calls, unset.calls);
            EXPECT_EQ(diagnosed.requests, unset.requests);
            // Checks both ways: a usable setting makes the file, and any other leaves none.
            EXPECT_EQ(std::filesystem::exists(file.path), setting.writesTheFile);
            if (setting.writesTheFile) {
                EXPECT_FALSE(file.Lines().empty());
                EXPECT_FALSE(file.HeldOpen()) << "the file is closed when the call ends";
            }
        }
    }
    // The module must not create a folder to make a path usable.
    EXPECT_FALSE(std::filesystem::exists(missingFolder));
    EXPECT_FALSE(std::filesystem::exists(kRelativePath)) << "a relative path is never opened";
    EXPECT_FALSE(std::filesystem::exists("debuggers"));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Nor may it put a file of its own inside a folder that the setting names.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(folder);
}

}  // namespace
