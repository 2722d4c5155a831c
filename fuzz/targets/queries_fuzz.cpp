// The query exports and the settings import with any names, numbers and
// buffer sizes, over an inventory that a detection built from fuzzed driver
// answers, and the import under fuzzed driver texts. Names and buffers sit
// in heap blocks of exactly their size, so that a read or write past them
// is caught.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "driver/driver_channel.h"
#include "inventory/board_display_names.h"
#include "inventory/inventory_tables.h"
#include "inventory/port_enumeration.h"
#include "memory_store.h"
#include "serialkiv/serialkiv.h"
#include "serialkiv/identifiers.h"
#include "support/fuzz_checks.h"
#include "support/fuzz_driver.h"

namespace {

using fuzzing::DriverExchange;
using fuzzing::Require;

// An upper limit only: the loop over the calls also ends when the input is used up.
constexpr int kMostCalls = 48;
constexpr unsigned char kUntouched = 0xA5;

// A port name as a host might pass it: a plausible "COM" name with any
// number, any bytes, or none at all.
class FuzzName {
public:
    // The numbers -2 to 260 lie around both ends of the usual COM range, the 64-bit ones give
    // names of up to 23 characters, and the random bytes may hold a zero that ends the name early.
    explicit FuzzName(FuzzedDataProvider& data) {
        switch (data.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: Hold("COM" + std::to_string(data.ConsumeIntegralInRange<int>(-2, 260))); break;
        case 1: Hold("COM" + std::to_string(data.ConsumeIntegral<std::int64_t>())); break;
        case 2: Hold(data.ConsumeRandomLengthString(12)); break;
        default: break;  // no name
        }
    }
    const char* Get() const { return text_.get(); }

private:
    // Copies the terminator as well and ends the block right behind it, so one step too far
    // already leaves the block.
    void Hold(const std::string& text) {
        text_ = std::make_unique<char[]>(text.size() + 1);
        std::memcpy(text_.get(), text.c_str(), text.size() + 1);
    }
    std::unique_ptr<char[]> text_;
};

// Fails GetID on request, as a host that cannot name its object.
class IdFailures final : public memstore::StoreHooks {
public:
    // Off except during the comparisons in CompareBoards(). A failing GetID returns before the
    // store's work, so its out argument stays unwritten.
    bool failing = false;
    HRESULT Intercept(memstore::StoreCall& call, const Work& work) override {
        return failing && call.method == memstore::StoreMethod::GetID ? status::Fail : work();
    }
    void Noted(const memstore::StoreCall&) override {}
};

// A failed enumeration is accepted, and the queries then run over whatever tables it left. Display
// names are built only after a successful one. `channel` is declared after `driver`, so it is
// destroyed while the driver is still attached.
void Detect(FuzzedDataProvider& data) {
    const fuzzing::FuzzDriver driver(data);
    DriverChannel channel;
    Require(OpenDriverChannel(channel) == status::Ok, "no driver");
    if (EnumeratePorts(channel) == status::Ok) BuildBoardDisplayNames();
}

// Boards are numbered from 1 to Count inclusive, so slot 0 is not looked at.
bool IsBoardId(const ObjectId& id) {
    for (U32 number = 1; number <= BoardTable.Count; ++number)
        if (SameObjectId(BoardTable.Boards[number].Id, id)) return true;
    return false;
}

void FindBoard(FuzzedDataProvider& data) {
    const FuzzName name(data);
    ObjectId board;
    ObjectId boardClass;
    std::memset(&board, kUntouched, sizeof board);
    std::memset(&boardClass, kUntouched, sizeof boardClass);
    // Both ids were filled with the same byte, so this one copy serves to check either of them for
    // writes.
    const ObjectId untouched = board;
    const HRESULT result = SerialKiv_PortFindBoard(0, name.Get(), &board, &boardClass);
    if (result == status::Ok) {
        Require(IsBoardId(board) && SameObjectId(boardClass, BoardClassId), "found a board that is not in the table");
    } else {
        Require(result == status::Fail, "PortFindBoard answered an unexpected status");
        Require(SameObjectId(board, untouched) && SameObjectId(boardClass, untouched), "a failed lookup wrote");
    }
}

void GetInfo(FuzzedDataProvider& data) {
    const FuzzName name(data);
    const auto labelSize = data.ConsumeIntegralInRange<U32>(0, 24);
    std::unique_ptr<char[]> label;
    // Size 0 comes both with a null pointer and with a real one; any other size has a buffer of
    // exactly that many bytes.
    if (labelSize > 0 || data.ConsumeBool()) label = std::make_unique<char[]>(std::max<U32>(labelSize, 1));
    if (label) std::memset(label.get(), kUntouched, std::max<U32>(labelSize, 1));
    U32 maxBaudRate = 0xA5A5A5A5u;
    const HRESULT result = SerialKiv_PortGetInfo(0, name.Get(), &maxBaudRate, labelSize, label.get());
    if (result != status::Ok) {
        Require(result == status::Fail, "PortGetInfo answered an unexpected status");
        Require(maxBaudRate == 0xA5A5A5A5u, "a refused name still wrote the baud rate");
    }
    if (!label || labelSize == 0) return;
    // A written label starts with "P" or a terminator, so the fill byte in first place means that
    // no label was written. Then the rest must be unwritten too, whatever the status was.
    if (static_cast<unsigned char>(label[0]) == kUntouched) {
        for (U32 i = 0; i < labelSize; ++i)
            Require(static_cast<unsigned char>(label[i]) == kUntouched, "a label too big for the buffer wrote part of it");
        return;
    }
    Require(result == status::Ok, "a refused name wrote a label");
    const std::size_t length = strnlen(label.get(), labelSize);
    Require(length < labelSize, "the label has no terminator inside its buffer");
    int number = 0;
    char rest = 0;
    // "Port 3" converts one item, as nothing is left for %c, while "Port 3x" converts two and
    // fails. An empty label is accepted.
    Require(length == 0 || std::sscanf(label.get(), "Port %d%c", &number, &rest) == 1, "label " + std::string(label.get()));
}

// Only the order's consistency is checked: both directions may answer 0, but not both something
// else.
void ComparePorts(FuzzedDataProvider& data) {
    const FuzzName a(data);
    const FuzzName b(data);
    Require(SerialKiv_IsSecondPortGreater(0, a.Get(), a.Get()) == 0, "a port greater than itself");
    Require(!(SerialKiv_IsSecondPortGreater(0, a.Get(), b.Get()) != 0 && SerialKiv_IsSecondPortGreater(0, b.Get(), a.Get()) != 0),
            "each of two ports greater than the other");
}

void CompareBoards(FuzzedDataProvider& data, memstore::MemoryStore& store, IdFailures& failures,
                   const std::vector<ObjectId>& objects) {
    auto pick = [&]() -> IcwzObject* {
        // An index equal to objects.size() picks no object, so either side can be null.
        const auto index = data.ConsumeIntegralInRange<std::size_t>(0, objects.size());
        return index < objects.size() ? store.Object(objects[index]) : nullptr;
    };
    IcwzObject* a = pick();
    IcwzObject* b = pick();
    failures.failing = data.ConsumeIntegralInRange<int>(0, 7) == 0;
    const std::uint8_t same = SerialKiv_IsSecondBoardGreater(a, a);
    const std::uint8_t forward = SerialKiv_IsSecondBoardGreater(a, b);
    const std::uint8_t backward = SerialKiv_IsSecondBoardGreater(b, a);
    // With a null object or a failing GetID there is no order to check, only that each answer is 0
    // or 1.
    const bool named = !failures.failing && a != nullptr && b != nullptr;
    // Reset at once, because this hook object serves the whole run and later calls expect ids to
    // be readable.
    failures.failing = false;
    Require(same <= 1 && forward <= 1 && backward <= 1, "a boolean other than 0 or 1");
    if (!named) return;
    Require(same == 0, "a board greater than itself");
    Require(!(forward != 0 && backward != 0), "each of two boards greater than the other");
}

// The import's requests as the settings and the driver's texts call for.
class ImportOracle {
public:
    ImportOracle(const std::vector<DriverExchange>& exchanges, const char* port)
        : exchanges_(exchanges), port_(port) {}

    // The requests are due in exactly this order, and the first that the driver refuses ends the
    // import with status::Fail. With type "16550", rx 2 and tx 3, "RxFIFO" gets 8 and then
    // "TxFIFO" gets 16; with standard "RS-485" and mode 1, "TransceiverMode" gets 129.
    HRESULT Expected(std::uint8_t force, U32 tx, U32 rx, U32 mode) {
        if (!Set("ForceFifoEnable", force)) return status::Fail;
        const std::optional<std::string> uart = Read("SerialControllerType");
        if (!uart) return status::Fail;
        // Another controller type leaves the table null, and an index of 4 or more has no entry.
        // Either way the request is left out and the import goes on.
        const U32* rxLevels = *uart == "16550" ? kRx16550 : *uart == "Exar16c654" ? kRxExar : nullptr;
        const U32* txLevels = *uart == "16550" ? kTx16550 : *uart == "Exar16c654" ? kTxExar : nullptr;
        if (rxLevels != nullptr && rx < 4 && !Set("RxFIFO", rxLevels[rx])) return status::Fail;
        if (txLevels != nullptr && tx < 4 && !Set("TxFIFO", txLevels[tx])) return status::Fail;
        const std::optional<std::string> standard = Read("Standard");
        if (!standard) return status::Fail;
        if (*standard == "RS-485" && mode < 4 && !Set("TransceiverMode", 128 + mode)) return status::Fail;
        return status::Ok;
    }
    bool AllSeen() const { return next_ == exchanges_.size(); }

private:
    // Indexed by the setting passed to the import, 0 to 3. The receive and transmit levels differ
    // even for the same controller type.
    static constexpr U32 kRx16550[] = {1, 4, 8, 14};
    static constexpr U32 kTx16550[] = {1, 4, 8, 16};
    static constexpr U32 kRxExar[] = {8, 16, 56, 60};
    static constexpr U32 kTxExar[] = {8, 32, 48, 56};

    // Takes the next exchange and insists on its code, attribute and port, so a request that is
    // missing, extra or out of order shows up at the first mismatch.
    const DriverExchange& Take(U32 code, const char* attribute) {
        Require(next_ < exchanges_.size(), std::string("the import never sent ") + attribute);
        const DriverExchange& exchange = exchanges_[next_++];
        Require(exchange.code == code && exchange.attribute == attribute && exchange.resource == port_,
                std::string("the import sent ") + exchange.attribute + " where " + attribute + " was due");
        return exchange;
    }
    bool Set(const char* attribute, U32 value) {
        const DriverExchange& exchange = Take(4, attribute);
        // The value is checked even when the driver refused the request, since it was sent all the
        // same.
        Require(exchange.value == value, std::string("the import sent a wrong ") + attribute);
        return exchange.succeeded;
    }
    // The text as the module's 64-byte buffer holds it, cut to 63 bytes.
    std::optional<std::string> Read(const char* attribute) {
        const DriverExchange& exchange = Take(3, attribute);
        if (!exchange.succeeded) return std::nullopt;
        const std::string text = exchange.text.substr(0, 63);
        // Without a terminator in these 63 bytes find() gives npos, and substr() then keeps them
        // all.
        return text.substr(0, text.find('\0'));
    }

    const std::vector<DriverExchange>& exchanges_;
    std::string port_;
    std::size_t next_ = 0;
};

void Import(FuzzedDataProvider& data) {
    const FuzzName name(data);
    const auto force = data.ConsumeIntegral<std::uint8_t>();
    // About one draw in six takes any U32. The others stay within 0 to 4, where 4 is the first
    // index that the level tables do not have.
    const U32 tx = data.ConsumeIntegralInRange<U32>(0, 5) == 5 ? data.ConsumeIntegral<U32>() : data.ConsumeIntegralInRange<U32>(0, 4);
    const U32 rx = data.ConsumeIntegralInRange<U32>(0, 5) == 5 ? data.ConsumeIntegral<U32>() : data.ConsumeIntegralInRange<U32>(0, 4);
    const U32 mode = data.ConsumeIntegralInRange<U32>(0, 5) == 5 ? data.ConsumeIntegral<U32>() : data.ConsumeIntegralInRange<U32>(0, 4);
    const fuzzing::HeldResources held;
    const fuzzing::FuzzDriver driver(data);
    const HRESULT result = SerialKiv_ImportAdvancedSettings(0, name.Get(), force, tx, rx, mode);
    held.Check("import");
    // Null and names of eight or more characters must fail before any request. Shorter ones go to
    // the driver even when they name no real port, as "COM-2" or an empty text.
    if (name.Get() == nullptr || std::strlen(name.Get()) > 7) {
        Require(result == status::Fail && driver.Exchanges().empty(), "a name that cannot be a resource was used");
        return;
    }
    // The oracle refers to the driver's own list of exchanges, so it must not outlive `driver`.
    ImportOracle oracle(driver.Exchanges(), name.Get());
    Require(result == oracle.Expected(force, tx, rx, mode), "the import answered another status than its requests call for");
    Require(oracle.AllSeen(), "the import sent requests beyond those due");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzzing::StartRun();
    FuzzedDataProvider data(bytes, size);
    // Detection draws from the input first, and its driver is gone when this returns. Among the
    // calls below, only Import() attaches one again.
    Detect(data);

    // The boards' objects, as publication leaves them, and one object that
    // is no board of the inventory.
    memstore::MemoryStore store;
    IdFailures failures;
    store.SetHooks(&failures);
    std::vector<ObjectId> objects;
    for (U32 number = 1; number <= BoardTable.Count; ++number) {
        // The id goes into the table as well as into `objects`, so FindBoard() can recognise the
        // ids it gets back and CompareBoards() can reach the same boards through the store.
        BoardTable.Boards[number].Id = store.AddObject(BoardClassId);
        objects.push_back(BoardTable.Boards[number].Id);
    }
    objects.push_back(store.AddObject(BoardClassId));

    for (int call = 0; call < kMostCalls && data.remaining_bytes() > 0; ++call) {
        switch (data.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: FindBoard(data); break;
        case 1: GetInfo(data); break;
        case 2: ComparePorts(data); break;
        case 3: CompareBoards(data, store, failures, objects); break;
        default: Import(data); break;
        }
    }
    fuzzing::RequireBalanced(store, "the board comparisons");
    return 0;
}
