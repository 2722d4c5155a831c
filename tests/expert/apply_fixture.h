// ApplyPortChanges as the host calls it: an expert made by the module's own
// export, port objects in the in-memory store, ports in the simulated
// driver, and the checks that every call must pass, whatever it did.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "serialkiv/expert_interfaces.h"
#include "simserial_client.h"
#include "serialkiv/identifiers.h"
#include "support/simulated_driver_fixture.h"
#include "support/store_fixture.h"

// COM1 to COM4 take every set request, but COM4 refuses "TxFIFO".
inline nlohmann::json ApplyRack() {
    return {{"builtInPorts", {RackPort(1), RackPort(2), RackPort(3), RackPort(4, {{"TxFIFO", nullptr}})}}};
}

// COM1 and COM2, with the faults that `driver` names.
inline nlohmann::json TwoPortRack(nlohmann::json driver = nlohmann::json::object()) {
    return {{"builtInPorts", {RackPort(1), RackPort(2)}}, {"driver", std::move(driver)}};
}

// A port object named `name` whose `properties` all hold `value`.
inline ObjectId AddPortObject(memstore::MemoryStore& store, const std::u16string& name, U32 value,
                              std::initializer_list<PropertyId> properties = {PropRxFifo, PropTxFifo,
                                                                              PropTransceiverMode}) {
    const ObjectId id = store.AddObject(PortClassId);
    store.SetValue(id, PropPortName, name);
    for (const PropertyId property : properties) store.SetValue(id, property, value);
    return id;
}

// ApplyPortChanges through an expert made for the one call by the module's
// export, released after it to its last reference.
inline HRESULT ApplyThroughNewExpert(const std::vector<ChangeRecord>& records) {
    void* made = nullptr;
    EXPECT_EQ(ModuleUnderTest().exports().createExpert(ExpertClassId, &made), status::Ok);
    auto* expert = static_cast<IcwzResourceExpert4*>(made);
    const HRESULT result = expert->ApplyPortChanges(0, 0, 0, 0, static_cast<U32>(records.size()), records.data());
    EXPECT_EQ(expert->Release(), 0u);
    return result;
}

// A set request as "[resource] attribute=value", " refused" when the driver
// failed it.
inline std::string DescribeRequest(const simserial::LoggedRequest& request) {
    const auto value = request.SetValue();
    if (!value) return "request " + std::to_string(request.code);
    return "[" + request.resource.value_or("(none)") + "] " + request.AttributeName() + "=" + std::to_string(*value) +
           (request.succeeded ? "" : " refused");
}

inline std::vector<std::string> DescribedRequests() {
    std::vector<std::string> lines;
    for (const simserial::LoggedRequest& request : simserial::Log()) lines.push_back(DescribeRequest(request));
    return lines;
}

class ApplyPortChangesTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        simserial::LoadRack(ApplyRack());
        void* raw = nullptr;
        ASSERT_EQ(ModuleUnderTest().exports().createExpert(ExpertClassId, &raw), status::Ok);
        expert = static_cast<IcwzResourceExpert4*>(raw);
    }
    void TearDown() override {
        if (expert != nullptr) {
            EXPECT_EQ(expert->Release(), 0u);
        }
        StoreTest::TearDown();
    }

    // An object with a name (none: no name property) and U32 values.
    ObjectId AddObject(std::optional<std::u16string> name, const std::map<PropertyId, U32>& values = {},
                       const ObjectId& classId = PortClassId) {
        const ObjectId id = store.AddObject(classId);
        if (name) store.SetValue(id, PropPortName, *name);
        for (const auto& [property, value] : values) store.SetValue(id, property, value);
        return id;
    }

    // A record listing `properties`; with `withArray` false it keeps their
    // count but has no array.
    ChangeRecord Record(const ObjectId& id, std::vector<PropertyId> properties, bool withArray = true) {
        const std::vector<PropertyId>& kept = propertyLists_.emplace_back(std::move(properties));
        return {store.Object(id), static_cast<U32>(kept.size()), withArray ? kept.data() : nullptr};
    }

    // Slot 12 as the host calls it (arguments 2 and 4 are the host's own),
    // then what every call must leave behind: every reference the store
    // handed out given back, every text freed exactly once, the driver
    // released as often as it was loaded.
    HRESULT Apply(const std::vector<ChangeRecord>& records, U32 a1 = 0, U32 a3 = 0) {
        const HRESULT result = expert->ApplyPortChanges(a1, 0xA2A2A2A2u, a3, 0xA4A4A4A4u,
                                                        static_cast<U32>(records.size()),
                                                        records.empty() ? nullptr : records.data());
        ExpectNothingLeftBehind();
        return result;
    }

    void ExpectNothingLeftBehind() const {
        EXPECT_THAT(store.UnbalancedReferences(), ::testing::IsEmpty());
        const CwzUtilsCounts texts = AllocatorCounts();
        EXPECT_EQ(texts.live, textsAtStart.live) << "texts handed out and never freed";
        EXPECT_EQ(texts.unknownFrees, textsAtStart.unknownFrees) << "texts freed twice or never handed out";
        const simserial::LoadCounts loads = simserial::Loads();
        EXPECT_EQ(loads.loads, loads.unloads) << "driver loads without their release";
    }

    IcwzResourceExpert4* expert = nullptr;

private:
    std::deque<std::vector<PropertyId>> propertyLists_;  // the records point into these
};

// The outside calls of a change in their order: the store's calls as the
// store sees them, with the driver's loads, requests and releases and the
// texts freed in between. These last cannot be told apart in their order
// between two store calls; they are listed as a record produces them: the
// library loaded, the name freed, the requests, the library released.
// Driver events and frees count from the moment the timeline is made.
class CallTimeline final : public memstore::StoreHooks {
public:
    explicit CallTimeline(memstore::CallRecorder& recorder) : recorder_(recorder) {}

    HRESULT Intercept(memstore::StoreCall& call, const Work& work) override {
        CatchUp();
        events_.push_back(memstore::MethodName(call.method) + PropertyName(call));
        return recorder_.Intercept(call, work);
    }
    void Noted(const memstore::StoreCall& call) override {
        CatchUp();
        events_.push_back(memstore::MethodName(call.method));
        recorder_.Noted(call);
    }

    std::vector<std::string> Events() {
        CatchUp();
        return events_;
    }

private:
    static std::string PropertyName(const memstore::StoreCall& call) {
        static const std::map<PropertyId, std::string> names = {
            {PropPortName, "PropPortName"}, {PropTxFifo, "PropTxFifo"}, {PropRxFifo, "PropRxFifo"},
            {PropTransceiverMode, "PropTransceiverMode"}, {PropForceFifoEnable, "PropForceFifoEnable"}};
        const auto found = names.find(call.property);
        return found != names.end() ? " " + found->second : "";
    }

    void CatchUp() {
        const simserial::LoadCounts loads = simserial::Loads();
        const std::vector<std::string> requests = DescribedRequests();
        const U32 frees = AllocatorCounts().frees;
        Append(loads.loads - seenLoads_, "driver loaded");
        Append(frees - seenFrees_, "text freed");
        for (std::size_t i = seenRequests_; i < requests.size(); ++i) events_.push_back(requests[i]);
        Append(loads.unloads - seenUnloads_, "driver released");
        seenLoads_ = loads.loads;
        seenUnloads_ = loads.unloads;
        seenFrees_ = frees;
        seenRequests_ = requests.size();
    }
    void Append(U32 times, const std::string& event) { events_.insert(events_.end(), times, event); }

    memstore::CallRecorder& recorder_;
    std::vector<std::string> events_;
    U32 seenLoads_ = simserial::Loads().loads;
    U32 seenUnloads_ = simserial::Loads().unloads;
    U32 seenFrees_ = AllocatorCounts().frees;
    std::size_t seenRequests_ = simserial::Log().size();
};

// Records the timeline of every call the test makes, once the rack is loaded.
class ApplyTimelineTest : public ApplyPortChangesTest {
protected:
    void SetUp() override {
        ApplyPortChangesTest::SetUp();
        timeline.emplace(recorder);
        store.SetHooks(&*timeline);
    }
    std::vector<std::string> Events() { return timeline->Events(); }

    std::optional<CallTimeline> timeline;
};
