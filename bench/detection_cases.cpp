// Detections of racks from 8 to 256 ports: the first one, into a store
// without port or board objects; the steady one, into the store that a
// detection of the same rack left; and, for the largest racks, one into the
// store that the same rack left when its boards had another name, so that
// every board object is replaced.
#include <cstdint>

#include "bench_case.h"
#include "bench_racks.h"
#include "host_objects.h"
#include "measured_counts.h"
#include "required_counts.h"
#include "simserial_client.h"
#include "serialkiv/identifiers.h"

namespace {

class DetectionCase final : public BenchCase {
public:
    DetectionCase(RackShape rack, StoreStart start) : rack_(rack), start_(start) {}

    std::string Id() const override {
        const char* start = start_ == StoreStart::Empty ? "first." : start_ == StoreStart::PreviousDetection ? "steady." : "replaced.";
        return "detect." + (start + rack_.Tag());
    }

    HRESULT SetUp() override {
        rackText_ = BenchRackText(rack_);
        renamedRackText_ = BenchRackText(rack_, "Retired RS-232");
        store_ = StoreWithParent(parent_);
        switch (start_) {
        case StoreStart::Empty: return status::Ok;
        case StoreStart::PreviousDetection: simserial::LoadRackText(rackText_, Id()); return Run();
        case StoreStart::OtherBoards: return DetectRenamedRack();
        }
        return status::Fail;
    }

    void BeforeEach() override {
        if (start_ == StoreStart::Empty) store_ = StoreWithParent(parent_);
        if (start_ == StoreStart::OtherBoards) DetectRenamedRack();
        simserial::LoadRackText(rackText_, Id());
    }

    HRESULT Run() override { return BenchModule().exports().detectBoards(store_->Storage(), parent_, &boardsChanged_); }

    memstore::MemoryStore& Store() override { return *store_; }
    CallCounts Required() const override { return RequiredForDetection(rack_, start_); }
    std::uint64_t AllowedAllocations() const override { return AllowedDetectionAllocations(rack_, start_); }
    std::vector<StoreStep> Steps(const std::vector<memstore::StoreCall>& calls) const override {
        return DetectionSteps(calls);
    }

    std::vector<std::pair<std::string, bool>> Outcome() const override {
        const bool created = start_ != StoreStart::PreviousDetection && rack_.boards != 0;
        ObjectId parentId{};
        parent_->GetID(&parentId);
        return {
            {std::string("BoardsChanged is ") + (created ? "1" : "0"), boardsChanged_ == (created ? 1 : 0)},
            {"one port object per port", CountObjects(*store_, PortClassId) == rack_.Ports()},
            {"one board object per board", CountObjects(*store_, BoardClassId) == rack_.boards},
            {"every board object under the parent",
             store_->References(parentId, RefChildren).size() == rack_.boards},
        };
    }

private:
    // A fresh store with the objects of the rack whose boards had another name.
    HRESULT DetectRenamedRack() {
        store_ = StoreWithParent(parent_);
        simserial::LoadRackText(renamedRackText_, Id());
        return Run();
    }

    RackShape rack_;
    StoreStart start_;
    std::string rackText_;
    std::string renamedRackText_;
    std::unique_ptr<memstore::MemoryStore> store_;
    IcwzObject* parent_ = nullptr;
    std::uint8_t boardsChanged_ = 0;
};

}  // namespace

std::vector<std::unique_ptr<BenchCase>> DetectionCases() {
    struct DetectedRack {
        RackShape shape;
        bool renamed;  // also detected into the objects of its boards under another name
    };
    const DetectedRack racks[] = {
        {{0, 2, 4}, false}, {{0, 8, 4}, false}, {{0, 32, 4}, false}, {{0, 64, 4}, true},
        // One-port boards: an eighth of the table, against which growth is
        // measured, and the most boards the table holds, on every COM number.
        {{1, 31, 1}, true}, {{1, 255, 1}, true},
    };
    std::vector<std::unique_ptr<BenchCase>> cases;
    for (const DetectedRack& rack : racks) {
        for (StoreStart start : {StoreStart::Empty, StoreStart::PreviousDetection, StoreStart::OtherBoards}) {
            if (start == StoreStart::OtherBoards && !rack.renamed) continue;
            cases.push_back(std::make_unique<DetectionCase>(rack.shape, start));
        }
    }
    return cases;
}
