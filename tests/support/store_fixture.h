// Tests against the in-memory store: a store with a call recorder attached,
// and the checks that every test ends with, whatever it did: every
// reference the store handed out given back, none given back twice, and
// every text it allocated freed exactly once.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "call_recorder.h"
#include "memory_store.h"
#include "support/module_fixture.h"

inline bool operator==(const ObjectId& a, const ObjectId& b) { return SameObjectId(a, b); }
inline void PrintTo(const ObjectId& id, std::ostream* out) { *out << memstore::ObjectIdText(id); }

namespace memstore {
inline void PrintTo(StoreMethod method, std::ostream* out) { *out << MethodName(method); }
}  // namespace memstore

// A call as tests name it: method, object and property.
struct CallSummary {
    memstore::StoreMethod method;
    ObjectId object;
    U32 property;
    bool operator==(const CallSummary&) const = default;
};
inline void PrintTo(const CallSummary& call, std::ostream* out) {
    *out << memstore::MethodName(call.method) << " on " << memstore::ObjectIdText(call.object) << " property 0x"
         << std::hex << call.property << std::dec;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.SetHooks(&recorder);
        textsAtStart = AllocatorCounts();
    }

    void TearDown() override {
        EXPECT_THAT(store.UnbalancedReferences(), ::testing::IsEmpty());
        const CwzUtilsCounts texts = AllocatorCounts();
        EXPECT_EQ(texts.live, textsAtStart.live) << "texts handed out and never freed";
        EXPECT_EQ(texts.unknownFrees, textsAtStart.unknownFrees) << "texts freed twice or never handed out";
    }

    // The calls that return a status, in order, as method, object, property.
    std::vector<CallSummary> Summaries() const {
        std::vector<CallSummary> summaries;
        for (const memstore::StoreCall& call : recorder.StatusCalls()) {
            summaries.push_back({call.method, call.object, call.property});
        }
        return summaries;
    }

    memstore::MemoryStore store;
    memstore::CallRecorder recorder;
    CwzUtilsCounts textsAtStart{};
};
