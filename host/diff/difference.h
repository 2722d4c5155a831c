// What differs between two racks or between two stores of the reference
// host, as a detection would see it: boards matched by their identity text
// (the UniqueId in lower-case hexadecimal followed by the KIV_Name, the key
// the module reconciles board objects by), ports by their name, and every
// attribute or property whose value changed, with both values. The
// structure is the comparison's only result; difference_output.h prints it
// as text or JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostdiff {

enum class InputKind { Racks, Stores };

// One side of a changed attribute or property.
struct Value {
    enum class Kind {
        Absent,   // not in the file: an attribute the rack does not describe, a property the object lacks
        Refused,  // null in a rack: the port refuses the read
        Number,   // a U32
        Signed,   // an I32 (stores only)
        Text,     // its bytes: UTF-8, unless a rack gives other bytes
        Flag,     // a rack's driver switch: `number` 0 or 1
        List,     // a reference array's objects (each described), the driver's failing request numbers
    };
    Kind kind = Kind::Absent;
    std::uint32_t number = 0;
    std::int32_t signedNumber = 0;
    std::string text;  // in a rack: what the module keeps of the answer
    std::vector<std::string> list;
    // A rack's text longer than what the module keeps (63 bytes, up to a
    // zero byte): two texts that differ only in what is cut off are equal.
    bool cut = false;

    bool operator==(const Value& other) const {
        return kind == other.kind && number == other.number && signedNumber == other.signedNumber && text == other.text &&
               list == other.list;
    }
};

// A value that changed. `refusedBefore` and `refusedAfter` mark the read
// the module could not make: null in a rack; in a store, the U32 of an
// attribute the driver did not report (0xFFFFFFFF).
struct AttributeChange {
    std::string name;  // the rack's attribute name, or the store's property name ("RxFifo", "0x5AC0000E")
    Value before;
    Value after;
    bool refusedBefore = false;
    bool refusedAfter = false;

    bool RefusalAppeared() const { return !refusedBefore && refusedAfter; }
    bool RefusalWent() const { return refusedBefore && !refusedAfter; }
};

// A board as the module names it.
struct BoardName {
    std::string identity;  // the identity text, the matching key
    std::string display;   // the display name the module composes (a store's BoardName)

    bool operator==(const BoardName&) const = default;
};

struct BoardDifference {
    enum class Kind {
        Added,
        Removed,
        // The same board under a new identity text (in a rack: the same
        // UniqueId with another KIV_Name). A detection removes its object
        // and creates a new one.
        Renamed,
        // Racks only: another board, of another UniqueId, on ports that a
        // board of the first rack alone had. Its values are listed once
        // here rather than on each of its ports.
        Replaced,
        Changed,  // the same identity text, values changed
    };
    Kind kind = Kind::Changed;
    std::optional<BoardName> before;  // none when added
    std::optional<BoardName> after;   // none when removed
    std::vector<AttributeChange> changes;  // Renamed and Changed
};

struct PortDifference {
    enum class Kind {
        Added,
        Removed,
        Moved,    // on another board, or between a board and none; values may have changed too
        Changed,  // on the same board, values changed
    };
    Kind kind = Kind::Changed;
    std::string port;  // "COM3"
    // The identity text of the board that carries the port; none for a port
    // on no board. Stores do not tie ports to boards: always none there.
    std::optional<std::string> boardBefore;
    std::optional<std::string> boardAfter;
    // A change of a board attribute that the port's board shows with the
    // same two values is listed with the board only.
    std::vector<AttributeChange> changes;
};

// A store object that is neither a port nor a board (the parent the boards
// hang under), matched by its class.
struct ObjectDifference {
    enum class Kind { Added, Removed, Changed };
    Kind kind = Kind::Changed;
    std::string object;  // "parent {00000001-0000-0000-806D-656D73746F72}"
    std::vector<AttributeChange> changes;
};

// Boards and objects are listed in the order of the first input (those of
// the second alone after them, in its order); ports by COM number in racks
// and in the first store's order in stores.
struct Difference {
    InputKind kind = InputKind::Racks;
    std::vector<BoardDifference> boards;
    std::vector<PortDifference> ports;
    std::vector<ObjectDifference> objects;  // stores only
    std::vector<AttributeChange> driver;    // racks only: the scripted driver faults

    bool Equal() const { return boards.empty() && ports.empty() && objects.empty() && driver.empty(); }
};

}  // namespace hostdiff
