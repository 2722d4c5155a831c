// Which boards of BoardTable matched an existing board object: entry i for
// board i, set by reconciliation and read by board publication. Entry 0 is
// never used. Local to one detection.
#pragma once

#include <array>
#include <cstdint>

#include "inventory/inventory_tables.h"

using FoundFlags = std::array<std::uint8_t, kBoardTableEntries>;
