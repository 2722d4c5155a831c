// The unwinder's lookup of the call frame record that covers a code
// address, answered from this image's own unwind tables alone.
//
// The runtime's own lookup searches a list of tables that start-up code
// registers, and that start-up code hands the tables to a shared unwinder
// library instead whenever the process happens to hold one: the module's
// own throws then find nothing and the process ends. This lookup needs no
// registration and no state at all. It walks the image's `.eh_frame`
// section on every call; a throw inside the module unwinds a handful of
// frames, and the walk of a few hundred records each is short next to the
// store calls that a failure comes from.
#include <cstddef>
#include <cstdint>

#include "image_sections.h"

namespace {

// The pointer encodings of the call frame tables: how a value is stored
// (low four bits) and what it is relative to (next three).
constexpr std::uint8_t kEncodingOmitted = 0xff;
constexpr std::uint8_t kFormatMask = 0x0f;
constexpr std::uint8_t kAbsolute = 0x00;
constexpr std::uint8_t kUleb128 = 0x01;
constexpr std::uint8_t kUdata2 = 0x02;
constexpr std::uint8_t kUdata4 = 0x03;
constexpr std::uint8_t kUdata8 = 0x04;
constexpr std::uint8_t kSleb128 = 0x09;
constexpr std::uint8_t kSdata2 = 0x0a;
constexpr std::uint8_t kSdata4 = 0x0b;
constexpr std::uint8_t kSdata8 = 0x0c;
constexpr std::uint8_t kApplicationMask = 0x70;
constexpr std::uint8_t kPcRelative = 0x10;
constexpr std::uint8_t kIndirect = 0x80;

// Reads one table from `at` up to `end`; every read past the end, and every
// encoding this image's compiler does not write, makes the reader fail, so
// that a damaged record is passed over rather than followed.
class TableReader {
public:
    TableReader(const std::uint8_t* at, const std::uint8_t* end) : at_(at), end_(end) {}

    bool failed() const { return failed_; }
    const std::uint8_t* position() const { return at_; }

    std::uint8_t Byte() { return static_cast<std::uint8_t>(Fixed(1)); }

    std::uintptr_t Unsigned128() {
        std::uintptr_t value = 0;
        for (unsigned shift = 0;; shift += 7) {
            const std::uint8_t byte = Byte();
            if (failed_) return 0;
            if (shift < 8 * sizeof value) value |= static_cast<std::uintptr_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) return value;
        }
    }

    std::intptr_t Signed128() {
        std::uintptr_t value = 0;
        unsigned shift = 0;
        std::uint8_t byte = 0;
        do {
            byte = Byte();
            if (failed_) return 0;
            if (shift < 8 * sizeof value) value |= static_cast<std::uintptr_t>(byte & 0x7f) << shift;
            shift += 7;
        } while ((byte & 0x80) != 0);
        if (shift < 8 * sizeof value && (byte & 0x40) != 0) value |= ~std::uintptr_t{0} << shift;
        return static_cast<std::intptr_t>(value);
    }

    // A pointer in `encoding`; with `applied`, relative to where it is
    // stored if the encoding says so, otherwise the bare value (a length).
    std::uintptr_t Pointer(std::uint8_t encoding, bool applied = true) {
        const std::uintptr_t storedAt = reinterpret_cast<std::uintptr_t>(at_);
        std::uintptr_t value = 0;
        switch (encoding & kFormatMask) {
        case kAbsolute: value = Fixed(sizeof(void*)); break;
        case kUleb128: value = Unsigned128(); break;
        case kSleb128: value = static_cast<std::uintptr_t>(Signed128()); break;
        case kUdata2: value = Fixed(2); break;
        case kSdata2: value = static_cast<std::uintptr_t>(static_cast<std::int16_t>(Fixed(2))); break;
        case kUdata4: value = Fixed(4); break;
        case kSdata4: value = static_cast<std::uintptr_t>(static_cast<std::int32_t>(Fixed(4))); break;
        case kUdata8:
        case kSdata8: value = Fixed(8); break;
        default: failed_ = true; return 0;
        }
        if (!applied || value == 0) return value;
        switch (encoding & kApplicationMask) {
        case 0: return value;
        case kPcRelative: return value + storedAt;
        default: failed_ = true; return 0;  // relative to bases this image never uses
        }
    }

    void Skip(std::size_t bytes) {
        if (static_cast<std::size_t>(end_ - at_) < bytes) {
            failed_ = true;
            return;
        }
        at_ += bytes;
    }

    // A zero-terminated text, such as the augmentation string.
    const char* Text() {
        const char* text = reinterpret_cast<const char*>(at_);
        while (!failed_ && Byte() != 0) {
        }
        return failed_ ? "" : text;
    }

private:
    // Little-endian, of `bytes` bytes; wider values keep their low part.
    std::uintptr_t Fixed(std::size_t bytes) {
        if (static_cast<std::size_t>(end_ - at_) < bytes) {
            failed_ = true;
            return 0;
        }
        std::uintptr_t value = 0;
        for (std::size_t i = 0; i < bytes && i < sizeof value; ++i) value |= std::uintptr_t{at_[i]} << (8 * i);
        at_ += bytes;
        return value;
    }

    const std::uint8_t* at_;
    const std::uint8_t* end_;
    bool failed_ = false;
};

// The encoding of the code addresses in the records that refer to the
// common record at `cie`, from its augmentation; kEncodingOmitted when the
// record cannot be read.
std::uint8_t AddressEncodingOf(const std::uint8_t* cie, const std::uint8_t* tableEnd) {
    TableReader reader(cie, tableEnd);
    const std::uint32_t length = static_cast<std::uint32_t>(reader.Pointer(kUdata4, false));
    if (length == 0xffffffffu || static_cast<std::size_t>(tableEnd - reader.position()) < length)
        return kEncodingOmitted;
    TableReader record(reader.position(), reader.position() + length);
    if (record.Pointer(kUdata4, false) != 0) return kEncodingOmitted;  // not a common record
    const std::uint8_t version = record.Byte();
    const char* augmentation = record.Text();
    if (version != 1 && version != 3) return kEncodingOmitted;
    if (augmentation[0] != 'z') return augmentation[0] == '\0' ? kAbsolute : kEncodingOmitted;
    record.Unsigned128();  // code alignment
    record.Signed128();    // data alignment
    if (version == 1)
        record.Byte();  // return address register
    else
        record.Unsigned128();
    record.Unsigned128();  // length of the augmentation data
    std::uint8_t encoding = kAbsolute;
    for (const char* letter = augmentation + 1; *letter != '\0' && !record.failed(); ++letter) {
        switch (*letter) {
        case 'R': encoding = record.Byte(); break;
        case 'L': record.Byte(); break;
        case 'P': {
            const std::uint8_t personality = record.Byte();
            record.Pointer(static_cast<std::uint8_t>(personality & ~kIndirect));
            break;
        }
        case 'S':
        case 'B': break;
        default: return kEncodingOmitted;  // data this reader cannot step over
        }
    }
    return record.failed() ? kEncodingOmitted : encoding;
}

}  // namespace

// The layout the unwinder passes for the bases of the record found: text
// and data bases (unused by this image's encodings) and the start of the
// function that the record covers.
struct dwarf_eh_bases {
    void* tbase;
    void* dbase;
    void* func;
};

extern "C" const void* _Unwind_Find_FDE(void* pc, dwarf_eh_bases* bases) {
    const ImageSection table = UnwindTableSection();
    const auto* const end = table.begin + table.size;
    const auto address = reinterpret_cast<std::uintptr_t>(pc);
    const std::uint8_t* at = table.begin;
    while (static_cast<std::size_t>(end - at) >= 4) {
        TableReader reader(at, end);
        const std::uint32_t length = static_cast<std::uint32_t>(reader.Pointer(kUdata4, false));
        const std::uint8_t* const body = reader.position();
        // A zero length ends one object's table; the next may follow.
        if (length == 0) {
            at = body;
            continue;
        }
        // 64-bit lengths and records running past the section are not
        // this image's: nothing after them can be trusted.
        if (length == 0xffffffffu || static_cast<std::size_t>(end - body) < length) return nullptr;
        at = body + length;
        TableReader record(body, body + length);
        const std::uint32_t commonOffset = static_cast<std::uint32_t>(record.Pointer(kUdata4, false));
        if (commonOffset == 0 || commonOffset > static_cast<std::size_t>(body - table.begin)) continue;
        const std::uint8_t encoding = AddressEncodingOf(body - commonOffset, end);
        if (encoding == kEncodingOmitted) continue;
        const std::uintptr_t start = record.Pointer(encoding);
        const std::uintptr_t range = record.Pointer(encoding, false);
        if (record.failed() || start == 0 || address < start || address - start >= range) continue;
        bases->tbase = nullptr;
        bases->dbase = nullptr;
        bases->func = reinterpret_cast<void*>(start);
        return body - 4;
    }
    return nullptr;
}
