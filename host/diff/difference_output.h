// A Difference as people read it and as one JSON object.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "difference.h"

namespace hostdiff {

// One line per board, port, object or driver setting that differs, each
// changed value indented under it, then a line that counts them ("No
// differences." when there are none).
std::string DifferenceText(const Difference& difference);

// {"inputs": "racks" or "stores", "equal", "boards", "ports", and
// "objects" (stores) or "driver" (racks)}; each changed value as
// {"name", "before", "after"}, a side left out where the file has no value
// (an undescribed attribute, a property the object lacks), with "refusal":
// "appeared" or "went" when a refused read came or went.
nlohmann::ordered_json DifferenceJson(const Difference& difference);

}  // namespace hostdiff
