// A driver library that imports a function of a library that is not there:
// the system's loader refuses it as a whole, though the file itself is fine.
#include "absent_dependency.h"

#if defined(_WIN32)
#define SK_NEEDING_API __declspec(dllexport)
#else
#define SK_NEEDING_API __attribute__((visibility("default")))
#endif

extern "C" SK_NEEDING_API int SerialKivNeedsAbsentDependency() { return SerialKivAbsentDependency(); }
