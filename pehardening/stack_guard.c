/* The runtime part of the compiler's stack protector (-fstack-protector-strong)
   for the Windows images, linked into each of them. The toolchain's libssp
   would import a random source of ADVAPI32.dll for the guard and write its
   message to standard error; here the Windows loader gives the guard its
   random value, and a smashed stack ends the process at once. */
#include <stdint.h>
#include <windows.h>

/* The value an image's security cookie has on disk. The loader finds the
   guard through the load configuration's SecurityCookie (load_config.c) and,
   seeing this value, replaces it with a random one before any code of the
   image runs. */
uintptr_t __stack_chk_guard = 0xBB40E64Eu;

/* Called by a function whose stack frame was overwritten past a local
   array. Nothing in the process can be trusted to run after that, no
   handler of the host included: the fast-fail interrupt ends the process
   without running any (Windows 8 and later), and on older systems the
   process terminates itself with the same status. */
__attribute__((noreturn)) void __stack_chk_fail(void)
{
  if (IsProcessorFeaturePresent(PF_FASTFAIL_AVAILABLE)) {
    __asm__ volatile("int $0x29" : : "c"(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE) : "memory");
  }
  TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  __builtin_unreachable();
}
