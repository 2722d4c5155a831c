// The simulated driver's request log, read for output.
#pragma once

#include <cstddef>
#include <vector>

#include "trace_recorder.h"

// Requests logged since the rack was loaded; `known` of them are known to
// be there already, so only the newer ones are looked at.
std::size_t DriverRequestCount(std::size_t known);

// Every logged request, numbered from 1.
std::vector<TraceEntry> DriverRequestEntries();
