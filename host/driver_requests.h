// The simulated driver's request log, read for output.
#pragma once

#include <cstddef>
#include <vector>

#include "driver_exchange.h"

// Requests logged since the rack was loaded; `known` of them are known to
// be there already, so only the newer ones are looked at.
std::size_t DriverRequestCount(std::size_t known);

// The logged requests from number `from` + 1 on, with their answers.
std::vector<DriverExchange> DriverExchanges(std::size_t from);

// Every logged request, numbered from 1.
std::vector<TraceEntry> DriverRequestEntries();
