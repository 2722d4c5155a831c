// SerialKiv_ImportAdvancedSettings for every port of a full rack of
// RS-232 ports with 16550 UARTs.
#include <string>
#include <vector>

#include "bench_case.h"
#include "bench_racks.h"
#include "host_objects.h"
#include "required_counts.h"
#include "simserial_client.h"

namespace {

class ImportCase final : public BenchCase {
public:
    explicit ImportCase(RackShape rack) : rack_(rack) {}

    // Fixed text without the port count: a second shape in ImportCases would need an identifier of
    // its own to be told apart.
    std::string Id() const override { return "import.SerialKiv_ImportAdvancedSettings"; }

    HRESULT SetUp() override {
        rackText_ = BenchRackText(rack_);
        IcwzObject* parent = nullptr;
        store_ = StoreWithParent(parent);
        // The names are built here so that Run passes ready strings and its measured time includes
        // no string building.
        for (unsigned com = 1; com <= rack_.Ports(); ++com) names_.push_back(PortName(com));
        return status::Ok;
    }

    void BeforeEach() override { simserial::LoadRackText(rackText_, Id()); }

    HRESULT Run() override {
        for (const std::string& name : names_) {
            const HRESULT imported = BenchModule().exports().importAdvancedSettings(0, name.c_str(), 1, 3, 2, 0);
            // The first failure ends the run, so the count from CallsPerRun holds only for a run
            // that returns status::Ok.
            if (imported != status::Ok) return imported;
        }
        return status::Ok;
    }
    // One export call per port name, so 256 for the full rack.
    unsigned CallsPerRun() const override { return rack_.Ports(); }

    memstore::MemoryStore& Store() override { return *store_; }
    CallCounts Required() const override { return RequiredForImport(rack_.Ports()); }

private:
    RackShape rack_;
    std::string rackText_;
    std::unique_ptr<memstore::MemoryStore> store_;
    std::vector<std::string> names_;
};

}  // namespace

std::vector<std::unique_ptr<BenchCase>> ImportCases() {
    std::vector<std::unique_ptr<BenchCase>> cases;
    // 64 boards of 4 ports, without built-in ones, cover COM1 to COM256.
    cases.push_back(std::make_unique<ImportCase>(RackShape{0, 64, 4}));
    return cases;
}
