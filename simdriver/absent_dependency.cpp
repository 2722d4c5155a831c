// A library that a test driver depends on and that is never put where a
// loader looks: loading that driver fails for want of it.
#include "absent_dependency.h"

extern "C" SK_ABSENT_API int SerialKivAbsentDependency() { return 1; }
