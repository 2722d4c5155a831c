// The machine-independent figures of one case: one run with the store's
// calls recorded, the driver's log read back and the module's own heap
// allocations counted, set beside what the case requires.
#pragma once

#include <nlohmann/json.hpp>

#include "bench_case.h"

// Sets the case up, makes one run and describes it.
nlohmann::json MeasureFacts(BenchCase& benchCase);
