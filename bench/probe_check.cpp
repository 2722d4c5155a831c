#include "probe_check.h"

#include "alloc_probe.h"
#include "cwzutils_testing.h"
#include "simserial.h"
#include "simserial_client.h"

namespace {

AllocationCount Counted(const void* addressInObject, void (*work)()) {
    AllocProbe_Start(addressInObject);
    work();
    return AllocProbe_Stop();
}

}  // namespace

std::vector<std::string> CheckAllocationProbe() {
    if (!AllocProbe_Available()) return {"the allocation functions are not replaced in this build"};
    std::vector<std::string> failures;
    const void* inDriver = reinterpret_cast<const void*>(&SimSerial_LoadRack);
    const void* inUtilities = reinterpret_cast<const void*>(&cwzAlloc);

    // Parsing a rack allocates inside the simulated driver's library.
    const AllocationCount rack = Counted(inDriver, [] { simserial::LoadRackText(R"({"boards": []})", "probe check"); });
    if (rack.calls == 0) failures.push_back("the driver library's own allocations are not counted");

    // cwzAlloc allocates in the utility library (the block, and its entry in
    // the library's ledger), called from the program.
    const auto hostBlock = [] { cwzFree(cwzAlloc(64)); };
    if (Counted(inDriver, hostBlock).calls != 0)
        failures.push_back("an allocation of another library is counted for the driver library");
    const AllocationCount utilities = Counted(inUtilities, hostBlock);
    if (utilities.calls == 0 || utilities.bytes < 64)
        failures.push_back("the utility library's allocation of 64 bytes is not counted");
    return failures;
}
