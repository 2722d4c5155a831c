// Shows that the allocation probe counts what it is meant to before its
// zeros are believed: an allocation of the counted library is counted, one
// that another library makes on the caller's behalf is not.
#pragma once

#include <string>
#include <vector>

// The checks that failed, each as a sentence; empty when the probe works.
std::vector<std::string> CheckAllocationProbe();
