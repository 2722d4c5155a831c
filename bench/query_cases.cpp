// Each query export over every port (or every pair of neighbouring ports
// or boards) of the largest rack, after a detection of it.
#include <functional>
#include <string>
#include <vector>

#include "bench_case.h"
#include "bench_racks.h"
#include "host_objects.h"
#include "required_counts.h"
#include "simserial_client.h"
#include "serialkiv/identifiers.h"

namespace {

const RackShape kQueryRack{1, 255, 1};

class QueryCase final : public BenchCase {
public:
    // One run of `sweep` calls the export `calls` times; `getIdsPerCall` is
    // how many identifiers each call asks of the store.
    using Sweep = std::function<void(const ModuleExports&, const std::vector<IcwzObject*>& boards)>;
    // `calls` and `getIdsPerCall` are taken on trust: they must agree with what `sweep` really
    // does, because the required counts are computed from them and not from the sweep.
    QueryCase(std::string exportName, unsigned calls, unsigned getIdsPerCall, Sweep sweep)
        : exportName_(std::move(exportName)), calls_(calls), getIdsPerCall_(getIdsPerCall), sweep_(std::move(sweep)) {}

    std::string Id() const override { return "query." + exportName_; }

    // The queries read the inventory of this detection; cases run one
    // after another, so no other detection comes between. The rack is
    // loaded again afterwards, for a driver log without the detection.
    HRESULT SetUp() override {
        IcwzObject* parent = nullptr;
        store_ = StoreWithParent(parent);
        const std::string rack = BenchRackText(kQueryRack);
        simserial::LoadRackText(rack, Id());
        std::uint8_t changed = 0;
        const HRESULT detected = BenchModule().exports().detectBoards(store_->Storage(), parent, &changed);
        // The board objects are gathered once here, so that a sweep needs no store lookups of its
        // own to find them. The list is only appended to, so SetUp is to run once per case.
        for (const ObjectId& id : store_->ObjectIds()) {
            if (SameObjectId(store_->ClassOf(id), BoardClassId)) boards_.push_back(store_->Object(id));
        }
        simserial::LoadRackText(rack, Id());
        return detected;
    }

    // Every run reads the same detection's results, so there is nothing to restore between runs.
    void BeforeEach() override {}
    bool PreparesEachRun() const override { return false; }
    // The sweep hands back no status, so Ok says only that it finished, not what each export
    // answered.
    HRESULT Run() override {
        sweep_(BenchModule().exports(), boards_);
        return status::Ok;
    }
    // The timing program divides a run's median by this to get the time per export call.
    unsigned CallsPerRun() const override { return calls_; }

    memstore::MemoryStore& Store() override { return *store_; }
    // With 4 boards, for instance, a sweep of neighbouring pairs makes 3 calls at 2 identifiers
    // each, so 6 GetID calls are required. No driver requests are required at all.
    CallCounts Required() const override { return RequiredForQuery(exportName_.c_str(), calls_, getIdsPerCall_); }

    std::vector<std::pair<std::string, bool>> Outcome() const override {
        // With fewer board objects than boards, a sweep over pairs of boards would make fewer
        // calls than the case declares.
        return {{"a board object per board", boards_.size() == kQueryRack.boards}};
    }

private:
    std::string exportName_;
    unsigned calls_;
    unsigned getIdsPerCall_;
    Sweep sweep_;
    std::unique_ptr<memstore::MemoryStore> store_;
    std::vector<IcwzObject*> boards_;
};

// The names are built on the first call and kept for the life of the program, so later sweeps
// spend no time making strings. Port numbers start at 1 and run up to and including the rack's
// port count.
const std::vector<std::string>& PortNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> made;
        for (unsigned com = 1; com <= kQueryRack.Ports(); ++com) made.push_back(PortName(com));
        return made;
    }();
    return names;
}

}  // namespace

// The sweeps capture nothing and get the module and the boards as arguments, so the cases can be
// built before any SetUp has run.
std::vector<std::unique_ptr<BenchCase>> QueryCases() {
    const unsigned ports = kQueryRack.Ports();
    std::vector<std::unique_ptr<BenchCase>> cases;
    cases.push_back(std::make_unique<QueryCase>(
        "SerialKiv_PortFindBoard", ports, 0, [](const ModuleExports& module, const std::vector<IcwzObject*>&) {
            for (const std::string& name : PortNames()) {
                ObjectId board{}, boardClass{};
                module.portFindBoard(0, name.c_str(), &board, &boardClass);
            }
        }));
    // The label buffer's size is passed along with it, so the two change together.
    cases.push_back(std::make_unique<QueryCase>(
        "SerialKiv_PortGetInfo", ports, 0, [](const ModuleExports& module, const std::vector<IcwzObject*>&) {
            for (const std::string& name : PortNames()) {
                U32 maxBaudRate = 0;
                char label[64];
                module.portGetInfo(0, name.c_str(), &maxBaudRate, sizeof label, label);
            }
        }));
    // Neighbouring pairs number one fewer than the ports: 4 names give the pairs 0-1, 1-2 and 2-3,
    // hence `ports - 1` calls.
    cases.push_back(std::make_unique<QueryCase>(
        "SerialKiv_IsSecondPortGreater", ports - 1, 0, [](const ModuleExports& module, const std::vector<IcwzObject*>&) {
            const std::vector<std::string>& names = PortNames();
            // Written as `i + 1 < size` because `size - 1` would wrap around for an empty list.
            for (std::size_t i = 0; i + 1 < names.size(); ++i)
                module.isSecondPortGreater(0, names[i].c_str(), names[i + 1].c_str());
        }));
    // The only query here that is given store objects instead of port names, and the only one
    // declared to read identifiers: one for each of the two boards compared.
    cases.push_back(std::make_unique<QueryCase>(
        "SerialKiv_IsSecondBoardGreater", kQueryRack.boards - 1, 2,
        [](const ModuleExports& module, const std::vector<IcwzObject*>& boards) {
            for (std::size_t i = 0; i + 1 < boards.size(); ++i) module.isSecondBoardGreater(boards[i], boards[i + 1]);
        }));
    return cases;
}
