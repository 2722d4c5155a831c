/* The image's load configuration directory, found by the linker or by
   finish_image.py through its name _load_config_used. It carries what is
   true of this image: the stack protector's guard as the security cookie,
   which the loader randomises, and no structured exception handler table,
   as the image registers none (it is linked with --no-seh, which says so
   in its header). An image built with Control Flow Guard
   (SK_CONTROL_FLOW_GUARD, by clang and lld) carries the guard's tables
   too, which lld fills in; the MinGW-w64 runtime of this toolchain has no
   load configuration of its own. In C, whose static initialisers take
   addresses as numbers: the loader reads it before any code of the image
   runs. */
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

extern uintptr_t __stack_chk_guard;

#ifdef SK_CONTROL_FLOW_GUARD
/* Symbols that lld defines: the address of a table, or a count or flags as
   the symbol's value. */
extern const char __guard_fids_table[], __guard_fids_count[], __guard_flags[];
extern const char __guard_iat_table[], __guard_iat_count[];
extern const char __guard_longjmp_table[], __guard_longjmp_count[];

/* What an indirect call checks its target with (the target in ECX) where
   the system enforces no Control Flow Guard. A system that does puts its
   own check here when it loads the image. */
static void __fastcall check_no_call_target(uintptr_t target)
{
  (void)target;
}

/* Read only: the loader alone writes it. */
__attribute__((section(".00cfg"), used)) void(__fastcall* const volatile __guard_check_icall_fptr)(uintptr_t) =
    check_no_call_target;

/* The 32-bit load configuration up to the long-jump target table, of
   which this toolchain's headers declare only the part before the guard. */
struct guarded_load_configuration {
  IMAGE_LOAD_CONFIG_DIRECTORY32 base;
  DWORD guard_check_function, guard_dispatch_function, guard_function_table, guard_function_count;
  DWORD guard_flags, code_integrity[3];
  DWORD guard_address_taken_iat_table, guard_address_taken_iat_count;
  DWORD guard_long_jump_table, guard_long_jump_count;
};
_Static_assert(sizeof(struct guarded_load_configuration) == 120, "the 32-bit load configuration's size");

#define AS_WORD(symbol) ((DWORD)(uintptr_t)(symbol))

const struct guarded_load_configuration _load_config_used = {
    .base = {.Size = sizeof(struct guarded_load_configuration), .SecurityCookie = (DWORD)&__stack_chk_guard},
    .guard_check_function = AS_WORD(&__guard_check_icall_fptr),
    .guard_function_table = AS_WORD(__guard_fids_table),
    .guard_function_count = AS_WORD(__guard_fids_count),
    .guard_flags = AS_WORD(__guard_flags),
    .guard_address_taken_iat_table = AS_WORD(__guard_iat_table),
    .guard_address_taken_iat_count = AS_WORD(__guard_iat_count),
    .guard_long_jump_table = AS_WORD(__guard_longjmp_table),
    .guard_long_jump_count = AS_WORD(__guard_longjmp_count),
};
#else
/* Up to SEHandlerCount: the fields a 32-bit image's loader reads to find
   the cookie and the handler table; an image without Control Flow Guard
   ends there. */
const IMAGE_LOAD_CONFIG_DIRECTORY32 _load_config_used = {
    .Size = offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, SEHandlerCount) + sizeof(DWORD),
    .SecurityCookie = (DWORD)&__stack_chk_guard,
};
#endif
