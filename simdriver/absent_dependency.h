// The one function of the library that no loader finds.
#pragma once

#if defined(_WIN32) && defined(SK_ABSENT_BUILDING)
#define SK_ABSENT_API __declspec(dllexport)
#elif defined(_WIN32)
#define SK_ABSENT_API __declspec(dllimport)
#else
#define SK_ABSENT_API __attribute__((visibility("default")))
#endif

extern "C" SK_ABSENT_API int SerialKivAbsentDependency();
