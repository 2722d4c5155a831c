// The simulated driver's request log, read for output.
#pragma once

#include <cstddef>
#include <vector>

#include "driver_exchange.h"

namespace simulator_log {

// Requests logged since the rack was loaded; `known` of them are known to
// be there already, so only the newer ones are looked at.
std::size_t RequestCount(std::size_t known);

// The logged requests from number `from` + 1 on, with their answers.
std::vector<DriverExchange> Exchanges(std::size_t from);

// Every logged request, numbered from 1.
std::vector<TraceEntry> Entries();

}  // namespace simulator_log
