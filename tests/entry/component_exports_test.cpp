// The framework's plug-in protocol, through the module's real exports.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <new>

#include "serialkiv/expert_interfaces.h"
#include "serialkiv/identifiers.h"
#include "serialkiv/interface_ref.h"
#include "serialkiv/serialkiv.h"
#include "support/module_fixture.h"
#include "support/stdcall_probe.h"
#include "win32.h"

namespace {

// While set, the allocations of `new (std::nothrow)` in this program fail,
// the module's code linked into it included.
thread_local bool nothrowAllocationsFail = false;

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (nothrowAllocationsFail) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// Calls the module's exports as a host would, through the function table ModuleUnderTest()
// provides, and checks status, out arguments and ownership. The descriptor is read as raw bytes,
// so the tests pin its memory layout and not just its values. An expert comes back as an untyped
// pointer holding one reference, which the tests give back through IcwzUnknown. The arity test
// ignores what the exports answer and looks only at the stack after each call.
const ModuleExports& Exports() { return ModuleUnderTest().exports(); }

// The allocator fills the block with a pattern, as a heap that reuses
// memory leaves an earlier allocation's bytes there: every one of the 72
// bytes is the module's.
TEST(ComponentDescriptor, DescribesTheOneExpertComponentInEveryByte) {
    std::array<unsigned char, 72> expected{};
    expected[0] = 5;  // the kind; the class identifier at offset 8, in memory order
    const unsigned char classId[16] = {0x43, 0x20, 0xAE, 0x3F, 0x56, 0x18, 0xAF, 0x48,
                                       0xA7, 0x5B, 0xD1, 0xA4, 0x1C, 0xF2, 0x85, 0xC6};
    std::memcpy(expected.data() + 8, classId, sizeof classId);
    for (const U32 pattern : {0xA5u, 0xFFu}) {
        void* descriptor = nullptr;
        U32 count = 7;
        cwzTesting_FillAllocations(pattern);
        const HRESULT result = Exports().getComponents(&descriptor, &count);
        cwzTesting_FillAllocations(kCwzTestingNoPattern);
        ASSERT_EQ(result, status::Ok);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(count, 1u);
        const auto* bytes = static_cast<const unsigned char*>(descriptor);
        for (std::size_t offset = 0; offset < expected.size(); ++offset)
            EXPECT_EQ(bytes[offset], expected[offset]) << "offset " << offset << ", blocks filled with " << pattern;
        cwzFree(descriptor);
    }
}

TEST(ComponentDescriptor, MissingOutArgumentWritesNothing) {
    // A marker address that is only compared, never dereferenced.
    void* descriptor = reinterpret_cast<void*>(0x1234);
    U32 count = 42;
    EXPECT_EQ(Exports().getComponents(&descriptor, nullptr), status::Pointer);
    EXPECT_EQ(descriptor, reinterpret_cast<void*>(0x1234)) << "descriptor pointer kept";
    EXPECT_EQ(Exports().getComponents(nullptr, &count), status::Pointer);
    EXPECT_EQ(count, 42u) << "count kept";
    EXPECT_EQ(Exports().getComponents(nullptr, nullptr), status::Pointer);
}

TEST(ComponentDescriptor, RefusedAllocationIsOutOfMemory) {
    void* descriptor = reinterpret_cast<void*>(0x1234);
    U32 count = 42;
    cwzTesting_RefuseAllocations(1);
    EXPECT_EQ(Exports().getComponents(&descriptor, &count), status::OutOfMemory);
    // Put back to 0 before the checks, so the refusal does not reach later tests. Unlike the
    // missing-argument case, both out arguments are overwritten here: 42 becomes 0 and the marker
    // becomes null.
    cwzTesting_RefuseAllocations(0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(descriptor, nullptr);
}

TEST(ComponentText, IsTheBindingClassesText) {
    const std::string expected =
        "3FAE2043-1856-48af-a75b-d1a41cf285c6\r\n2\r\n"
        "70FF49DB-58AD-4728-BF1A-D4ABD5C7F8A8\r\n131DA276-94C3-11DA-80A7-DB1551384D3A";
    const std::string text = ModuleUnderTest().componentText();
    // Three ids of 36 characters, the digit 2 and three line ends of two characters: 108 + 1 + 6 =
    // 115. No line end follows the last id.
    EXPECT_EQ(text.size(), 115u);
    EXPECT_EQ(text, expected);
}

#if !defined(_WIN32)
TEST(ComponentText, MissingOutArgumentIsPointerErrorAndWritesNothing) {
    const auto getInfo = reinterpret_cast<decltype(&SerialKiv_GetComponentInfo)>(reinterpret_cast<void (*)()>(
        GetProcAddress(ModuleUnderTest().handle(), "SerialKiv_GetComponentInfo")));
    ASSERT_NE(getInfo, nullptr);
    const char* const kept = "kept";
    struct Case {
        bool withText;
        bool withSize;
    };
    // Covers each combination with at least one argument missing. The argument that is passed must
    // keep its old value too.
    for (const Case& c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
        const char* text = kept;
        U32 size = 42;
        EXPECT_EQ(getInfo(c.withText ? &text : nullptr, c.withSize ? &size : nullptr), status::Pointer)
            << c.withText << c.withSize;
        EXPECT_EQ(text, kept);
        EXPECT_EQ(size, 42u);
    }
}
#endif

TEST(CreateExpert, WrongClassLeavesOutArgumentAlone) {
    ObjectId almost = ExpertClassId;
    // Flips one bit of the last byte, so a comparison that stops short of the full id would
    // wrongly accept it.
    almost.Data4[7] ^= 0x01;
    void* expert = reinterpret_cast<void*>(0x5678);
    EXPECT_EQ(Exports().createExpert(almost, &expert), status::Fail);
    EXPECT_EQ(expert, reinterpret_cast<void*>(0x5678));
}

TEST(CreateExpert, MissingOutArgumentIsPointerError) {
    EXPECT_EQ(Exports().createExpert(ExpertClassId, nullptr), status::Pointer);
}

// The module's code as linked into this program, whose allocations can be
// made to fail: the export answers a status and leaves the out argument.
TEST(CreateExpert, AFailedAllocationAnswersAFailingStatus) {
    void* made = reinterpret_cast<void*>(0x5678);
    nothrowAllocationsFail = true;
    const HRESULT created = cwzCreateResourceExpert(ExpertClassId, &made);
    nothrowAllocationsFail = false;
    EXPECT_EQ(created, status::Fail);
    EXPECT_EQ(made, reinterpret_cast<void*>(0x5678));
}

TEST(CreateExpert, NewExpertHoldsOneReference) {
    void* raw = nullptr;
    ASSERT_EQ(Exports().createExpert(ExpertClassId, &raw), status::Ok);
    ASSERT_NE(raw, nullptr);
    auto* expert = static_cast<IcwzUnknown*>(raw);
    // AddRef answering 2 shows that the count stood at 1 on creation. After the release that
    // answers 0 the pointer must not be used.
    EXPECT_EQ(expert->AddRef(), 2u);
    EXPECT_EQ(expert->Release(), 1u);
    EXPECT_EQ(expert->Release(), 0u) << "the last release destroys it";
}

TEST(CreateExpert, EachCallMakesAnIndependentObject) {
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(Exports().createExpert(ExpertClassId, &first), status::Ok);
    ASSERT_EQ(Exports().createExpert(ExpertClassId, &second), status::Ok);
    // Compared while both are alive, since a released object's address could be handed out again.
    EXPECT_NE(first, second);
    EXPECT_EQ(static_cast<IcwzUnknown*>(first)->Release(), 0u);
    EXPECT_EQ(static_cast<IcwzUnknown*>(second)->Release(), 0u);
}

// Every export pops exactly its own arguments: a wrong width corrupts the
// caller's stack on x86.
TEST(ExportArity, EveryExportTakesItsArgumentsOffTheStack) {
    if (!probe::kStackCheckable) GTEST_SKIP() << "no fixed stack convention on this architecture";
    const ModuleExports& e = Exports();
    // Real storage for the arguments that an export might write through.
    std::uint8_t changed = 0;
    ObjectId id{};
    U32 value = 0;
    char label[4] = {};
    struct Case {
        const char* name;
        const void* function;
        std::initializer_list<std::uint32_t> words;
    };
    using probe::Word;
    // Each list holds the 32-bit words of one call. The expert export takes two arguments but five
    // words: four for the 16-byte class id passed by value and one for the out pointer.
    const Case cases[] = {
        {"cwzGetResourceExpertsAsComponents", reinterpret_cast<const void*>(e.getComponents), {0, 0}},
        {"cwzCreateResourceExpert", reinterpret_cast<const void*>(e.createExpert), {0, 0, 0, 0, 0}},
        {"SerialKiv_DetectBoards", reinterpret_cast<const void*>(e.detectBoards), {0, 0, Word(&changed)}},
        {"SerialKiv_PortFindBoard", reinterpret_cast<const void*>(e.portFindBoard), {0, Word("X"), Word(&id), Word(&id)}},
        {"SerialKiv_PortGetInfo", reinterpret_cast<const void*>(e.portGetInfo), {0, Word("X"), Word(&value), 4, Word(label)}},
        {"SerialKiv_IsSecondBoardGreater", reinterpret_cast<const void*>(e.isSecondBoardGreater), {0, 0}},
        {"SerialKiv_IsSecondPortGreater", reinterpret_cast<const void*>(e.isSecondPortGreater), {0, Word("X"), Word("Y")}},
        {"SerialKiv_ImportAdvancedSettings", reinterpret_cast<const void*>(e.importAdvancedSettings), {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const probe::StackCall call = probe::CallThroughStack(c.function, c.words);
        EXPECT_EQ(call.imbalance, 0) << c.name << " with " << c.words.size() << " words";
    }
}

// The exports' effect on the thread's last error (docs/exports.md), with
// the diagnostics setting unset and arguments that each export refuses or
// answers without the driver: a marker set before each call is still there
// after it, or the reading of the setting left ERROR_ENVVAR_NOT_FOUND. The
// rows run in order: after the detection's reading found no setting, the
// import and the board order do not read it. On Windows the calls go to the
// loaded DLL, whose last error is the system's; the native shared object
// keeps a platform layer of its own, so there the calls go to the same code
// linked into this program, whose platform layer is the test's.
TEST(LastError, EachExportKeepsItOrLeavesWhatReadingTheSettingLeft) {
#if defined(_WIN32)
    const ModuleExports& module = Exports();
#else
    const ModuleExports module{&cwzGetResourceExpertsAsComponents, &cwzCreateResourceExpert, &SerialKiv_DetectBoards,
                          &SerialKiv_PortFindBoard,           &SerialKiv_PortGetInfo,   &SerialKiv_IsSecondBoardGreater,
                          &SerialKiv_IsSecondPortGreater,     &SerialKiv_ImportAdvancedSettings};
#endif
    ASSERT_TRUE(SetEnvironmentVariableA(SERIALKIV_DIAGNOSTICS_SETTING, nullptr));
    constexpr DWORD kMarker = 0x2BADF00Du;
    constexpr DWORD kSettingNotFound = 203;  // ERROR_ENVVAR_NOT_FOUND
    struct Case {
        const char* name;
        void (*call)(const ModuleExports&);
        DWORD after;
    };
    const Case cases[] = {
        {"SerialKiv_DetectBoards without a storage",
         [](const ModuleExports& e) {
             std::uint8_t changed = 0;
             e.detectBoards(nullptr, nullptr, &changed);
         },
         kSettingNotFound},
        {"ApplyPortChanges with a first argument of 1",
         [](const ModuleExports& e) {
             void* made = nullptr;
             if (Failed(e.createExpert(ExpertClassId, &made))) return;
             InterfaceRef<IcwzResourceExpert> expert;
             expert.Attach(static_cast<IcwzResourceExpert*>(made));
             InterfaceRef<IcwzResourceExpert4> fourth;
             if (expert.As(fourth) == status::Ok) fourth->ApplyPortChanges(1, 0, 0, 0, 0, nullptr);
         },
         kSettingNotFound},
        {"SerialKiv_ImportAdvancedSettings without a port",
         [](const ModuleExports& e) { e.importAdvancedSettings(0, nullptr, 0, 0, 0, 0); }, kMarker},
        {"SerialKiv_IsSecondBoardGreater without objects",
         [](const ModuleExports& e) { e.isSecondBoardGreater(nullptr, nullptr); }, kMarker},
        {"SerialKiv_PortFindBoard",
         [](const ModuleExports& e) {
             ObjectId board{};
             ObjectId boardClass{};
             e.portFindBoard(0, "COM1", &board, &boardClass);
         },
         kMarker},
        {"SerialKiv_PortGetInfo",
         [](const ModuleExports& e) {
             U32 rate = 0;
             char label[8] = {};
             e.portGetInfo(0, "COM1", &rate, sizeof label, label);
         },
         kMarker},
        {"SerialKiv_IsSecondPortGreater", [](const ModuleExports& e) { e.isSecondPortGreater(0, "COM1", "COM2"); },
         kMarker},
        {"cwzCreateResourceExpert",
         [](const ModuleExports& e) {
             void* made = nullptr;
             if (e.createExpert(ExpertClassId, &made) == status::Ok) static_cast<IcwzUnknown*>(made)->Release();
             e.createExpert(PortClassId, &made);
         },
         kMarker},
        {"cwzGetResourceExpertsAsComponents",
         [](const ModuleExports& e) {
             void* descriptor = nullptr;
             U32 count = 0;
             if (e.getComponents(&descriptor, &count) == status::Ok) cwzFree(descriptor);
         },
         kMarker},
    };
    for (const Case& c : cases) {
        SetLastError(kMarker);
        c.call(module);
        EXPECT_EQ(GetLastError(), c.after) << c.name;
    }
}

}  // namespace

#if defined(_WIN32)
namespace {

TEST(ModuleImage, CarriesAVersionResource) {
    HMODULE module = ModuleUnderTest().handle();
    HRSRC version = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16));
    ASSERT_NE(version, nullptr) << "no version resource";
    // Finding the resource is not enough, as it could be empty; its contents are not examined.
    EXPECT_GT(SizeofResource(module, version), 0u);
}

}  // namespace
#endif
