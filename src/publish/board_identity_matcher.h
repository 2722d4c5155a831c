// Matching board objects to boards by identity text during one
// reconciliation.
//
// At the first match asked, every board's IdentityText is indexed by a hash
// of its first units: an object's text then costs that hash and a few
// probes, and only texts of equal hash are compared unit by unit. A text
// of ASCII characters is compared as it stands, since it widens unit for
// byte; any other is widened once, by the same conversion as ever. The
// comparison is exact, and of boards with one text the lowest number is
// the one a search meets first, so every match comes out as a walk from
// board 1 against freshly widened texts would find it.
#pragma once

#include "inventory/inventory_tables.h"

class BoardIdentityMatcher {
public:
    // The first of boards 1 to Count whose widened IdentityText equals
    // `text` exactly (every unit equal, case included, both ending at the
    // same place), or 0. No text at all is the empty text.
    U32 FirstMatch(const WideChar* text);

private:
    // The index describes the boards as they are when it is made: one
    // matcher serves one reconciliation, during which they do not change.
    bool indexed_ = false;
};
