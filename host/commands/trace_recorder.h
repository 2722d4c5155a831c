// The trace of a run: every store call that the module makes and every
// request it sends the simulated driver, in the order they happened.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "memory_store.h"
#include "store_hooks.h"
#include "trace_entry.h"

// Attached to the store as its hooks. Store calls are recorded as they
// return, with the number of driver requests logged by then; the driver's
// own log supplies the requests, so both fall into one order.
class TraceRecorder final : public memstore::StoreHooks {
public:
    explicit TraceRecorder(memstore::MemoryStore& store);

    HRESULT Intercept(memstore::StoreCall& call, const Work& work) override;
    void Noted(const memstore::StoreCall& call) override;

    // Store calls and driver requests since the rack was loaded.
    std::vector<TraceEntry> Entries() const;

private:
    struct StoreEntry {
        std::size_t driverRequestsBefore;
        TraceEntry entry;
    };

    void Record(const memstore::StoreCall& call, const std::string& outcome, nlohmann::ordered_json outcomeJson);
    std::string Target(const memstore::StoreCall& call) const;
    std::string Arguments(const memstore::StoreCall& call) const;
    // What the call handed back through its out arguments; names the
    // queries and walks it made.
    std::string Result(const memstore::StoreCall& call, HRESULT status);
    std::string ObjectText(const IcwzUnknown* object);
    std::string InterfaceText(const IcwzUnknown* made);
    std::string Name(const IcwzUnknown* made, const std::string& kind);

    memstore::MemoryStore& store_;
    std::vector<StoreEntry> entries_;
    std::unordered_map<const IcwzUnknown*, std::string> labels_;  // storage views, queries, walks
    std::unordered_map<const IcwzUnknown*, ObjectId> objects_;  // object interfaces seen so far
    std::map<std::string, unsigned> madeCounts_;  // queries and walks made so far, by kind
};
