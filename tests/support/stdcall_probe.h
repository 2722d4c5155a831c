// Calls a function through the raw stack, word by word, the way a host of
// another compiler calls the module, and reports whether the callee took
// exactly the arguments it was given off the stack. A callee of the wrong
// arity leaves the stack pointer off by four bytes a word.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace probe {

// Only the 32-bit x86 build has a fixed stack convention to check.
#if defined(__i386__)
inline constexpr bool kStackCheckable = true;
#else
inline constexpr bool kStackCheckable = false;
#endif

struct StackCall {
    std::uint32_t result;  // EAX after the call
    std::int32_t imbalance;  // bytes the callee left on the stack (+) or took beyond its arguments (-)
};

// Pushes `words` right to left, calls `function`, and restores the stack
// pointer whatever the callee did to it.
StackCall CallThroughStack(const void* function, const std::vector<std::uint32_t>& words);
inline StackCall CallThroughStack(const void* function, std::initializer_list<std::uint32_t> words) {
    return CallThroughStack(function, std::vector<std::uint32_t>(words));
}

// The address of slot `slot` of the method table of the object at `object`.
inline const void* MethodSlot(const void* object, int slot) {
    return (*static_cast<const void* const* const*>(object))[slot];
}

inline std::uint32_t Word(const void* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

}  // namespace probe
