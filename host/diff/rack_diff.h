// Two rack descriptions compared as a detection reads them: ports grouped
// into boards by their UniqueId as the module's enumeration groups them
// (built-in ports, those whose KIV_Name is "Built-In" or unanswered, on no
// board), boards matched by identity text, ports by COM number.
#pragma once

#include "difference.h"
#include "rack.h"

namespace hostdiff {

Difference DiffRacks(const simserial::Rack& before, const simserial::Rack& after);

}  // namespace hostdiff
