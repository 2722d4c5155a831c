// The calls that a benchmarked operation made, read back from the store's
// call recorder and the simulated driver's log, in the shape of the
// required counts.
#pragma once

#include <vector>

#include "call_counts.h"
#include "simserial_client.h"

// Counts the calls that return a status (AddRef and Release are left out).
StoreCallCounts CountStoreCalls(const std::vector<memstore::StoreCall>& calls);

// Splits the calls of one detection at the calls that open each step: the
// fast-storage query ends with the first QueryInterface; port publication
// opens with the query for port objects; board publication with the first
// fetch of an object by identifier or creation of a board object;
// reconciliation is what lies between the first and the second.
std::vector<StoreStep> DetectionSteps(const std::vector<memstore::StoreCall>& calls);

DriverCallCounts CountDriverCalls(const std::vector<simserial::LoggedRequest>& log, const simserial::LoadCounts& loads);
