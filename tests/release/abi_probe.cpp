// Prints the binary interface of the serialkiv.dll beside this program, one
// fact a line, in the form of tests/release/abi-baseline.txt: every export by
// the stack bytes it takes and its answer to null arguments, the component
// descriptor's bytes, the component text, the expert's method table, and the
// identifiers of the public headers that the module is built from.
// Every export and method is called through the raw stack, as a host of any
// compiler calls it, so the stack bytes are what the DLL really removes.
#include <windows.h>

#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "module_loader.h"
#include "object_id_text.h"
#include "serialkiv/cwzutils.h"
#include "serialkiv/expert_interfaces.h"
#include "serialkiv/identifiers.h"
#include "serialkiv/property_names.h"
#include "support/module_image.h"
#include "support/stdcall_probe.h"

namespace {

using probe::CallThroughStack;
using probe::Word;

// Facts go to stdout, while notes such as the unwritten descriptor bytes go to stderr, so
// redirected output holds nothing but "key: value" lines.
void Fact(const std::string& key, const std::string& value) { std::printf("%s: %s\n", key.c_str(), value.c_str()); }

std::string Status(std::uint32_t result) { return fmt::format("0x{:08X}", result); }

// The stack bytes a callee removed, given the words pushed for it.
unsigned StackBytes(const probe::StackCall& call, std::size_t words) {
    // An imbalance of 0 means that the callee removed just what was pushed: five words give 20. A
    // callee that leaves the stack to its caller has an imbalance of -20 for the same five words
    // and gives 0, which is why the sum is made in signed numbers.
    return static_cast<unsigned>(static_cast<std::int32_t>(4 * words) + call.imbalance);
}

// How the probe calls each export: the prototype's words, all null or zero.
struct ExportCall {
    const char* name;
    std::size_t words;
    bool answersByte;  // a one-byte answer in AL instead of a status
};

// Each row must carry the word count of the export's real prototype, since the call is made
// blindly from it. An ObjectId passed by value takes four words, so cwzCreateResourceExpert has
// five: the identifier and the result pointer.
constexpr ExportCall kExportCalls[] = {
    {"cwzGetResourceExpertsAsComponents", 2, false},
    {"cwzCreateResourceExpert", 5, false},
    {"SerialKiv_DetectBoards", 3, false},
    {"SerialKiv_PortFindBoard", 4, false},
    {"SerialKiv_PortGetInfo", 5, false},
    {"SerialKiv_IsSecondBoardGreater", 2, true},
    {"SerialKiv_IsSecondPortGreater", 3, true},
    {"SerialKiv_ImportAdvancedSettings", 6, false},
};

// The match is exact, so a decorated form of a listed name is not found either. Null means that
// the word count is not known and the export must not be called.
const ExportCall* CallFor(const std::string& name) {
    for (const ExportCall& call : kExportCalls)
        if (name == call.name) return &call;
    return nullptr;
}

void PrintExports(HMODULE module) {
    for (const std::string& name : ExportedNames(module)) {
        const ExportCall* call = CallFor(name);
        if (call == nullptr) {
            Fact("export " + name, "unknown to the probe, not called");
            continue;
        }
        // The vector holds as many zero words as the prototype takes, and they serve alike as null
        // pointers, zero numbers and an all-zero identifier.
        const probe::StackCall made =
            CallThroughStack(reinterpret_cast<const void*>(GetProcAddress(module, name.c_str())),
                             std::vector<std::uint32_t>(call->words, 0));
        // A one-byte answer leaves the upper bits of the result register undefined, so they are
        // masked off: 0x12345601 is printed as "answers 1". A status is printed whole.
        const std::string answer =
            call->answersByte ? fmt::format("answers {}", made.result & 0xFF) : "gives " + Status(made.result);
        Fact("export " + name, fmt::format("undecorated, stdcall, {} stack bytes, all arguments null: {}",
                                           StackBytes(made, call->words), answer));
    }
}

// cwzAlloc as the host's allocator, filling each block with a pattern first,
// so that the descriptor's bytes the module leaves alone show.
using AllocFunction = void*(SK_STDCALL*)(U32);
// These three are globals because PatternAlloc must keep the signature of cwzAlloc and has no
// parameter for them. hostAlloc has to be set before the module's import is replaced, as
// PatternAlloc calls through it.
AllocFunction hostAlloc = nullptr;
unsigned char fillPattern = 0;
// The export hands out a pointer and a count but no size, so the size is caught here. It is the
// descriptor's only as long as the descriptor is the last block the module allocates before the
// export returns.
U32 lastAllocationSize = 0;

// The fill happens before the module sees the block, so whatever the module writes replaces the
// pattern and whatever it skips still shows it. A failed allocation is passed on as null,
// unfilled.
void* SK_STDCALL PatternAlloc(U32 size) {
    void* block = hostAlloc(size);
    lastAllocationSize = size;
    if (block != nullptr) std::memset(block, fillPattern, size);
    return block;
}

// Asks the module for a fresh descriptor with the given fill and returns a copy of its bytes. An
// empty vector stands for every failure: no such export, a status other than Ok, or a null
// descriptor.
std::vector<unsigned char> DescriptorOver(HMODULE module, unsigned char pattern) {
    fillPattern = pattern;
    void* descriptor = nullptr;
    U32 count = 0;
    // The step through void (*)() keeps the compiler from warning about a cast between unlike
    // function types.
    const auto get = reinterpret_cast<decltype(&cwzGetResourceExpertsAsComponents)>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "cwzGetResourceExpertsAsComponents")));
    if (get == nullptr || get(&descriptor, &count) != status::Ok || descriptor == nullptr) return {};
    const auto* bytes = static_cast<const unsigned char*>(descriptor);
    // The bytes are copied before cwzFree takes the block back. The block came from the host's
    // cwzAlloc through PatternAlloc, so cwzFree is its proper counterpart.
    std::vector<unsigned char> copy(bytes, bytes + lastAllocationSize);
    cwzFree(descriptor);
    return copy;
}

// A byte the module did not write differs between two patterns; it counts
// as zero, the value the descriptor is to hold there.
void PrintDescriptor(HMODULE module) {
    // The address the module's import resolved to, not this program's own stub.
    const void* original = ExportAddress("cwzutils.dll", "cwzAlloc");
    hostAlloc = reinterpret_cast<AllocFunction>(const_cast<void*>(original));
    // The import is found by the address it holds, so a null address is ruled out first. The
    // replacement is not undone: later calls the module makes through this import also get filled
    // blocks.
    if (original == nullptr ||
        !ReplaceImport(module, "cwzutils.dll", original, reinterpret_cast<const void*>(&PatternAlloc))) {
        Fact("descriptor", "no import of cwzAlloc from cwzutils.dll");
        return;
    }
    // The two patterns are complements of each other, 10100101 and 01011010, so a byte left alone
    // differs between the copies, while a byte written with the same value both times agrees.
    const std::vector<unsigned char> first = DescriptorOver(module, 0xA5);
    const std::vector<unsigned char> second = DescriptorOver(module, 0x5A);
    if (first.empty() || first.size() != second.size()) {
        Fact("descriptor", "not handed out");
        return;
    }
    Fact("descriptor block", fmt::format("{} bytes from cwzAlloc, count 1", first.size()));
    std::string unwritten;
    // Sixteen bytes make a line and the last one may be shorter: a block of 40 bytes gives the
    // ranges 0-15, 16-31 and 32-39.
    for (std::size_t row = 0; row < first.size(); row += 16) {
        std::string hex;
        for (std::size_t i = row; i < first.size() && i < row + 16; ++i) {
            const bool written = first[i] == second[i];
            if (!written) unwritten += fmt::format(" {}", i);
            // A space goes before every fourth byte except the first of the row, which groups the
            // row into 32-bit words in memory order.
            hex += fmt::format("{}{:02x}", i % 4 == 0 && i != row ? " " : "", written ? first[i] : 0);
        }
        Fact(fmt::format("descriptor bytes {}-{}", row, std::min(row + 16, first.size()) - 1), hex);
    }
    if (!unwritten.empty()) std::fprintf(stderr, "descriptor bytes not written, taken as 0:%s\n", unwritten.c_str());
}

// Keeps the whole text on one line and makes each byte visible. The loop variable is unsigned so
// that a byte such as 0xE9 compares as 233 and comes out as \xe9, not as a negative number.
std::string Escaped(const std::string& bytes) {
    std::string text = "\"";
    for (unsigned char c : bytes) {
        if (c == '\r') text += "\\r";
        else if (c == '\n') text += "\\n";
        else if (c == '"' || c == '\\') text += fmt::format("\\{}", static_cast<char>(c));
        else if (c < 0x20 || c > 0x7E) text += fmt::format("\\x{:02x}", c);
        else text += static_cast<char>(c);
    }
    return text + "\"";
}

void PrintComponentText(HMODULE module) {
    constexpr WORD kLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    HRSRC resource = FindResourceExA(module, "COMPONENT_INFO", "BINDING_CLASSES", kLanguage);
    // LockResource gives a pointer into the loaded image, so nothing has to be freed, and the
    // pointer holds while the module stays loaded.
    const char* bytes = resource != nullptr ? static_cast<const char*>(LockResource(LoadResource(module, resource))) : nullptr;
    if (bytes == nullptr) {
        Fact("component resource", "no COMPONENT_INFO BINDING_CLASSES of language 0x0409");
        return;
    }
    const DWORD size = SizeofResource(module, resource);
    Fact("component resource", fmt::format("COMPONENT_INFO BINDING_CLASSES, language 0x{:04X}, {} bytes", kLanguage, size));
    // The length comes from the resource's size, because resource data need not end in a zero
    // byte. A zero inside it would be shown as \x00.
    Fact("component text", Escaped(std::string(bytes, size)));
}

// One call of a method by its place in the table. An empty name makes the slot appear under its
// number alone.
struct SlotCall {
    const char* name;
    std::vector<std::uint32_t> words;  // after the interface pointer
    bool resultStable;                 // an address is not
};

void PrintExpert(HMODULE module) {
    const auto* create = reinterpret_cast<const void*>(GetProcAddress(module, "cwzCreateResourceExpert"));
    if (create == nullptr) return;
    void* expert = nullptr;
    const ObjectId& id = ExpertClassId;
    // The class identifier is passed by value, so its 16 bytes are copied into the four words that
    // lie on the stack ahead of the result pointer.
    std::uint32_t classWords[4];
    std::memcpy(classWords, &id, sizeof classWords);
    const probe::StackCall made =
        CallThroughStack(create, {classWords[0], classWords[1], classWords[2], classWords[3], Word(&expert)});
    Fact("expert class accepted", "gives " + Status(made.result));
    if (made.result != status::Ok || expert == nullptr) return;

    const auto slot = [&](int index) { return probe::MethodSlot(expert, index); };
    struct Answered {
        const char* name;
        const ObjectId* iid;
    };
    for (const Answered& asked : {Answered{"IID_IcwzUnknown", &IID_IcwzUnknown},
                                  Answered{"IID_IcwzResourceExpert", &IID_IcwzResourceExpert},
                                  Answered{"IID_IcwzResourceExpert4", &IID_IcwzResourceExpert4},
                                  Answered{"IID_IcwzFastStorage", &IID_IcwzFastStorage}}) {
        void* out = nullptr;
        const probe::StackCall query = CallThroughStack(slot(expert_slot::QueryInterface), {Word(expert), Word(asked.iid), Word(&out)});
        Fact(fmt::format("expert QueryInterface {}", asked.name),
             fmt::format("gives {}, {}", Status(query.result), out == expert ? "the object" : out == nullptr ? "null" : "another pointer"));
        // A successful query hands out a reference of its own. Giving it back here leaves the
        // count as creation left it, so the object is still alive for the slot calls below.
        if (out != nullptr) CallThroughStack(slot(expert_slot::Release), {Word(expert)});
    }

    void* out = nullptr;
    // The position in this array is the slot number, so the rows must keep the order of the method
    // table. AddRef comes before Release, which therefore does not drop the last reference, and
    // the freeing call comes last because no slot can be called after it.
    const SlotCall calls[] = {
        {"QueryInterface, null identifier", {0, Word(&out)}, true},
        {"AddRef", {}, true},
        {"Release", {}, true},
        {"SetHostValue", {0, 0}, true},
        {"", {0}, true},
        {"", {0, 0}, true},
        {"", {0, 0}, true},
        {"", {0, 0, 0}, true},
        {"", {0, 0}, true},
        {"", {0, 0}, true},
        {"", {0, 0, 0, 0}, true},
        {"", {0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"ApplyPortChanges, first word 1", {1, 0, 0, 0, 0, 0}, true},
        {"destroy, freeing", {1}, false},
    };
    // A slot added to the interface without a row here stops the build.
    static_assert(std::size(calls) == expert_slot::Count);
    Fact("expert method table", fmt::format("{} slots, the object's first field", expert_slot::Count));
    for (int index = 0; index < expert_slot::Count; ++index) {
        const SlotCall& call = calls[index];
        // The interface pointer is the first word of each method call and counts as stack bytes
        // too: ApplyPortChanges has six words of its own and so removes 28 bytes when it clears
        // them all.
        std::vector<std::uint32_t> words{Word(expert)};
        words.insert(words.end(), call.words.begin(), call.words.end());
        const probe::StackCall slotCall = probe::CallThroughStack(slot(index), words);
        std::string value = fmt::format("{} stack bytes", StackBytes(slotCall, words.size()));
        if (call.resultStable) value += ", gives " + Status(slotCall.result);
        Fact(fmt::format("expert slot {}{}{}", index, *call.name != '\0' ? " " : "", call.name), value);
    }
}

std::string Identifier(const ObjectId& id) { return memstore::ObjectIdText(id); }

const char* TypeName(PropertyId id) {
    // There is no default case, so the compiler can warn when a new property type is not handled.
    // A value outside the enumeration falls through to the text below.
    switch (TypeOfProperty(id)) {
        case PropertyType::Unsigned32: return "U32";
        case PropertyType::Signed32: return "I32";
        case PropertyType::Text: return "text";
        case PropertyType::References: return "reference array";
    }
    return "unknown type";
}

template <std::size_t Count>
void PrintProperties(const char* kind, const PropertyIdName (&names)[Count]) {
    for (const PropertyIdName& named : names)
        Fact(fmt::format("{} {}", kind, named.name), fmt::format("0x{:08X} {}", named.id, TypeName(named.id)));
}

void PrintIdentifiers() {
    Fact("class ExpertClassId", Identifier(ExpertClassId));
    Fact("class PortClassId", Identifier(PortClassId));
    Fact("class BoardClassId", Identifier(BoardClassId));
    Fact("interface IID_IcwzUnknown", Identifier(IID_IcwzUnknown));
    Fact("interface IID_IcwzResourceExpert", Identifier(IID_IcwzResourceExpert));
    Fact("interface IID_IcwzResourceExpert4", Identifier(IID_IcwzResourceExpert4));
    Fact("interface IID_IcwzFastStorage", Identifier(IID_IcwzFastStorage));
    PrintProperties("port property", kPortPropertyNames);
    PrintProperties("board property", kBoardPropertyNames);
    const PropertyIdName fixed[] = {{PropBoardFixedI32Zero, "PropBoardFixedI32Zero"},
                                    {PropBoardFixedI32One, "PropBoardFixedI32One"},
                                    {PropBoardFixedU32One, "PropBoardFixedU32One"}};
    PrintProperties("board property", fixed);
    PrintProperties("reference array", kReferenceArrayNames);
}

}  // namespace

// Exit code 2 means that the module could not be loaded. 0 means only that the facts were printed;
// whether they match the baseline is for whoever compares the output.
int main() {
    const std::string path = DefaultModulePath();
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        std::fprintf(stderr, "%s cannot be loaded, system error %lu\n", path.c_str(), GetLastError());
        return 2;
    }
    // The exports are called first, while the module still has its own import of cwzAlloc, which
    // PrintDescriptor then replaces for the rest of the run.
    PrintExports(module);
    PrintDescriptor(module);
    PrintComponentText(module);
    PrintExpert(module);
    PrintIdentifiers();
    return 0;
}
