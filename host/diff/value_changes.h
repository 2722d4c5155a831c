// The pieces both comparisons are made of: values changed between two lists
// of named values, and the pairing of two lists of keys.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "difference.h"

namespace hostdiff {

// Named values in the order they are listed.
using NamedValues = std::vector<std::pair<std::string, Value>>;

// Whether a value stands for a read that the module could not make.
using RefusedRead = bool (*)(const Value&);

// Every name whose value differs, in the order of `before`, then the names
// only `after` has in its order.
std::vector<AttributeChange> ValueChanges(const NamedValues& before, const NamedValues& after, RefusedRead refused);

// Which item of the second list each item of the first is paired with.
struct Pairing {
    std::vector<std::optional<std::size_t>> ofBefore;  // the index in `after`, or none
    std::vector<bool> afterPaired;
};

// Pairs items of equal keys, the k-th of a key in `before` with the k-th of
// it in `after`.
Pairing PairByKey(const std::vector<std::string>& before, const std::vector<std::string>& after);

// Pairs the items that `pairing` left alone where `alike(i, j)` holds, each
// item of `before` with the first unpaired item of `after` it is alike to.
// Gives the indexes of `before` paired so.
std::vector<std::size_t> PairRemaining(Pairing& pairing, const std::function<bool(std::size_t, std::size_t)>& alike);

}  // namespace hostdiff
