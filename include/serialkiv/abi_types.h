// Base types shared by the module, the host and the serial driver at the
// binary boundary. Every size here is fixed by the binary interface.
#pragma once

#include <cstdint>
#include <cstring>

// Every call across the boundary uses the callee-pops convention on 32-bit
// x86; other architectures use their default convention.
#if defined(__i386__) || defined(_M_IX86)
#define SK_STDCALL __attribute__((stdcall))
#else
#define SK_STDCALL
#endif

using U32 = std::uint32_t;
using I32 = std::int32_t;

// The Windows headers declare HRESULT as `long`, which is 32 bits there; the
// same declaration keeps both headers usable in one translation unit.
#if defined(_WIN32)
typedef long HRESULT;
#else
typedef std::int32_t HRESULT;
#endif
static_assert(sizeof(HRESULT) == 4, "HRESULT is a signed 32-bit value");

// Wide text as the store exchanges it: NUL-terminated 16-bit code units.
#if defined(_WIN32)
using WideChar = wchar_t;
#else
using WideChar = char16_t;
#endif
static_assert(sizeof(WideChar) == 2, "wide text is 16-bit");

// A 16-byte identifier in the usual GUID memory order: the first three
// groups little-endian, then eight single bytes.
struct ObjectId {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
static_assert(sizeof(ObjectId) == 16, "an identifier is 16 bytes");

// Identifiers are equal only when all 16 bytes are.
inline bool SameObjectId(const ObjectId& a, const ObjectId& b) {
    return std::memcmp(&a, &b, sizeof(ObjectId)) == 0;
}

namespace status {
inline constexpr HRESULT Ok = 0;
inline constexpr HRESULT False = 1;
inline constexpr HRESULT NoInterface = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT Pointer = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT Fail = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT OutOfMemory = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT InvalidArg = static_cast<HRESULT>(0x80070057u);
}  // namespace status

inline bool Failed(HRESULT hr) { return hr < 0; }
