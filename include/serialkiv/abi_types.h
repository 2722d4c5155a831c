/* Base types shared by the module, the host and the serial driver at the
   binary boundary. Every size here is fixed by the binary interface. The
   public headers are written for C99 and C++17 alike: in C the interfaces
   are method tables, in C++ classes with the same slots. */
#pragma once

#include <stdint.h>
#ifdef __cplusplus
#include <cstdint>
#include <cstring>
#else
#include <string.h>
#endif

/* Every call across the boundary uses the callee-pops convention on 32-bit
   x86; other architectures use their default convention. */
#if defined(_MSC_VER) && defined(_M_IX86)
#define SK_STDCALL __stdcall
#elif defined(__i386__)
#define SK_STDCALL __attribute__((stdcall))
#else
#define SK_STDCALL
#endif

/* A named constant of the headers: a constant expression in C++, a static
   object in C (whose file-scope initializers cannot read one). */
#ifdef __cplusplus
#define SK_CONSTANT(type, name) inline constexpr type name
#else
#define SK_CONSTANT(type, name) static const type name
#endif

/* A size check at compile time. C99 has no assertion of its own: a false
   condition there declares an array of negative size. */
#if defined(__cplusplus)
#define SK_STATIC_ASSERT(condition, message) static_assert(condition, message)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define SK_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#else
#define SK_STATIC_ASSERT(condition, message) extern char sk_static_assertion[(condition) ? 1 : -1]
#endif

typedef uint32_t U32;
typedef int32_t I32;

/* The Windows headers declare HRESULT as `long`, which is 32 bits there; the
   same declaration keeps both headers usable in one translation unit. */
#if defined(_WIN32)
typedef long HRESULT;
#else
typedef int32_t HRESULT;
#endif
SK_STATIC_ASSERT(sizeof(HRESULT) == 4, "HRESULT is a signed 32-bit value");

/* Wide text as the store exchanges it: NUL-terminated 16-bit code units. */
#if defined(_WIN32)
#ifndef __cplusplus
#include <stddef.h>
#endif
typedef wchar_t WideChar;
#elif defined(__cplusplus)
typedef char16_t WideChar;
#else
typedef uint16_t WideChar;
#endif
SK_STATIC_ASSERT(sizeof(WideChar) == 2, "wide text is 16-bit");

/* A 16-byte identifier in the usual GUID memory order: the first three
   groups little-endian, then eight single bytes. */
typedef struct ObjectId {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} ObjectId;
SK_STATIC_ASSERT(sizeof(ObjectId) == 16, "an identifier is 16 bytes");

/* Status values, for C; C++ names them in namespace status below. */
#define SK_S_OK ((HRESULT)0)
#define SK_S_FALSE ((HRESULT)1)
#define SK_E_NOINTERFACE ((HRESULT)0x80004002u)
#define SK_E_POINTER ((HRESULT)0x80004003u)
#define SK_E_FAIL ((HRESULT)0x80004005u)
#define SK_E_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#define SK_E_INVALIDARG ((HRESULT)0x80070057u)
#define SK_FAILED(hr) ((HRESULT)(hr) < 0)

#ifdef __cplusplus
// Identifiers are equal only when all 16 bytes are.
inline bool SameObjectId(const ObjectId& a, const ObjectId& b) {
    return std::memcmp(&a, &b, sizeof(ObjectId)) == 0;
}

namespace status {
inline constexpr HRESULT Ok = SK_S_OK;
inline constexpr HRESULT False = SK_S_FALSE;
inline constexpr HRESULT NoInterface = SK_E_NOINTERFACE;
inline constexpr HRESULT Pointer = SK_E_POINTER;
inline constexpr HRESULT Fail = SK_E_FAIL;
inline constexpr HRESULT OutOfMemory = SK_E_OUTOFMEMORY;
inline constexpr HRESULT InvalidArg = SK_E_INVALIDARG;
}  // namespace status

inline bool Failed(HRESULT hr) { return hr < 0; }
#endif
