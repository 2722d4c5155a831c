#include "stdcall_probe.h"

#include <cstdlib>

#if defined(__i386__)
// sk_probe_call(function, words, count, &imbalance): cdecl itself, so the
// compiler's own calls of it are never affected by what the callee does.
extern "C" std::uint32_t sk_probe_call(const void* function, const std::uint32_t* words, std::uint32_t count,
                                       std::int32_t* imbalance);
asm(R"(
    .text
    .globl _sk_probe_call
_sk_probe_call:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    movl 12(%ebp), %esi
    movl 16(%ebp), %ecx
    movl %esp, %edi
1:  testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%esi,%ecx,4)
    jmp 1b
2:  movl 8(%ebp), %edx
    call *%edx
    movl %esp, %ecx
    subl %edi, %ecx
    movl %edi, %esp
    movl 20(%ebp), %edx
    movl %ecx, (%edx)
    popl %ebx
    popl %edi
    popl %esi
    popl %ebp
    ret
)");
#endif

namespace probe {

StackCall CallThroughStack(const void* function, const std::vector<std::uint32_t>& words) {
#if defined(__i386__)
    StackCall call{};
    call.result = sk_probe_call(function, words.data(), static_cast<std::uint32_t>(words.size()), &call.imbalance);
    return call;
#else
    (void)function;
    (void)words;
    std::abort();  // callers check kStackCheckable first
#endif
}

}  // namespace probe
