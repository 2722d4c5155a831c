// What every fuzz target checks after each run of the module: a failed
// check prints what went wrong and aborts, which libFuzzer reports with the
// input that caused it.
#pragma once

#include <string>

#include "cwzutils_testing.h"
#include "serialkiv/abi_types.h"

namespace memstore {
class MemoryStore;
}

namespace fuzzing {

// The start of every run: the module pointed at this build's driver folder
// unless the caller chose one (once per process), and its inventory empty,
// as after loading, so that every input plays out alike however often it
// runs.
void StartRun();

[[noreturn]] void Violated(const std::string& what);

inline void Require(bool holds, const std::string& what) {
    if (!holds) Violated(what);
}

// What the module holds of the host and the system between its calls:
// texts from cwzAlloc not yet freed, frees of blocks never handed out, and
// driver libraries loaded and not released. Taken before a call; Check
// after it.
class HeldResources {
public:
    HeldResources();
    void Check(const char* after) const;

private:
    CwzUtilsCounts texts_{};
    unsigned libraries_ = 0;
};

// The class of the host's object that boards are hung under.
inline constexpr ObjectId kParentClass = {0x0D15EA5E, 0x0F22, 0x0001, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};

// Every reference that the store handed out has been given back, none twice.
void RequireBalanced(const memstore::MemoryStore& store, const char* after);

// The store mirrors the inventory as a successful detection leaves it.
void RequireMirrored(const memstore::MemoryStore& store, const ObjectId& parent, const char* after);

// The inventory's own rules, whatever the driver answered: texts end inside
// their fields, ports are named after their entries, at most 255 boards with
// distinct unique identifiers, board links inside the table, identity texts
// made from the unique identifier and the name.
void CheckInventory();

}  // namespace fuzzing
