// ApplyPortChanges with one change record per port object of a full rack:
// each record lists the four properties that reach the driver and two that
// do not.
#include <string>
#include <vector>

#include "bench_case.h"
#include "bench_racks.h"
#include "host_objects.h"
#include "required_counts.h"
#include "serialkiv/expert_interfaces.h"
#include "simserial_client.h"
#include "serialkiv/identifiers.h"

namespace {

// SetUp stores values for the first four of these only. Every change record points at this one
// array, so it has to outlive the records, which its static storage ensures.
constexpr PropertyId kChangedProperties[] = {PropTransceiverMode, PropForceFifoEnable, PropRxFifo,
                                             PropTxFifo,          PropFifoRxMin,       PropStandard};
// Has to change together with the array above, because Required() derives the expected calls from
// it and the port count.
constexpr unsigned kMappedProperties = 4;

class ApplyCase final : public BenchCase {
public:
    explicit ApplyCase(RackShape rack) : rack_(rack) {}
    ~ApplyCase() override {
        // Null until SetUp has made the expert object. This body runs before the members are
        // destroyed, so the store and its objects still exist during the release.
        if (expert_ != nullptr) expert_->Release();
    }

    std::string Id() const override { return "apply." + std::to_string(rack_.Ports()) + "records"; }

    HRESULT SetUp() override {
        rackText_ = BenchRackText(rack_);
        IcwzObject* parent = nullptr;
        store_ = StoreWithParent(parent);
        for (unsigned com = 1; com <= rack_.Ports(); ++com) {
            const ObjectId id = store_->AddObject(PortClassId);
            const std::string name = PortName(com);
            store_->SetValue(id, PropPortName, std::u16string(name.begin(), name.end()));
            store_->SetValue(id, PropTransceiverMode, U32{0});
            store_->SetValue(id, PropForceFifoEnable, U32{1});
            store_->SetValue(id, PropRxFifo, U32{8});
            store_->SetValue(id, PropTxFifo, U32{16});
            records_.push_back({store_->Object(id), static_cast<U32>(std::size(kChangedProperties)), kChangedProperties});
        }
        void* made = nullptr;
        // Run calls through expert_ without a check, so it may only follow a SetUp whose returned
        // status is a success.
        const HRESULT created = BenchModule().exports().createExpert(ExpertClassId, &made);
        expert_ = static_cast<IcwzResourceExpert4*>(made);
        return created;
    }

    // Only the simulated rack is loaded afresh; the store, the records and the expert object made
    // by SetUp serve every run.
    void BeforeEach() override { simserial::LoadRackText(rackText_, Id()); }

    HRESULT Run() override {
        return expert_->ApplyPortChanges(0, 0, 0, 0, static_cast<U32>(records_.size()), records_.data());
    }

    memstore::MemoryStore& Store() override { return *store_; }
    CallCounts Required() const override { return RequiredForApply(rack_.Ports(), kMappedProperties); }

private:
    RackShape rack_;
    std::string rackText_;
    std::unique_ptr<memstore::MemoryStore> store_;
    std::vector<ChangeRecord> records_;
    IcwzResourceExpert4* expert_ = nullptr;
};

}  // namespace

std::vector<std::unique_ptr<BenchCase>> ApplyCases() {
    std::vector<std::unique_ptr<BenchCase>> cases;
    // No built-in ports and 64 boards of 4 give 256 records, hence the identifier
    // "apply.256records".
    cases.push_back(std::make_unique<ApplyCase>(RackShape{0, 64, 4}));
    return cases;
}
