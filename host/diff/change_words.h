// The word for each kind of difference, shared by the text and the JSON.
#pragma once

#include "difference.h"

namespace hostdiff {

const char* ChangeWord(BoardDifference::Kind kind);
const char* ChangeWord(PortDifference::Kind kind);
const char* ChangeWord(ObjectDifference::Kind kind);

}  // namespace hostdiff
