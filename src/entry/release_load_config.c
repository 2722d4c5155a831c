/* The load configuration of the shipped module, which the MinGW-w64
   runtime of this toolchain does not provide: the loader of Windows reads
   the module's Control Flow Guard tables from it. lld fills in the tables
   and counts (the __guard_* symbols) when the module is linked with
   -mguard=cf (cmake/ReleaseModule.cmake). In C, whose static initialisers
   take addresses as numbers: the loader reads the structure before any
   code of the module runs. */
#include <stdint.h>

/* Symbols that lld defines: the address of a table, or a count or flags as
   the symbol's value. */
extern const char __guard_fids_table[], __guard_fids_count[], __guard_flags[];
extern const char __guard_iat_table[], __guard_iat_count[];
extern const char __guard_longjmp_table[], __guard_longjmp_count[];

/* What an indirect call checks its target with (the target in ECX) where
   the system enforces no Control Flow Guard. A system that does puts its
   own check here when it loads the module. */
static void __fastcall check_no_call_target(uintptr_t target) {
    (void)target;
}

/* Read only: the loader alone writes it. */
__attribute__((section(".00cfg"), used)) void(__fastcall* const volatile __guard_check_icall_fptr)(uintptr_t) =
    check_no_call_target;

/* IMAGE_LOAD_CONFIG_DIRECTORY32 up to the long-jump target table: each
   field a 32-bit word, in the order of the structure. */
struct load_configuration {
    uint32_t size, time_stamp, version, global_flags_clear, global_flags_set, critical_section_timeout;
    uint32_t decommit_free_block_threshold, decommit_total_free_threshold, lock_prefix_table;
    uint32_t maximum_allocation_size, virtual_memory_threshold, process_heap_flags, process_affinity_mask;
    uint32_t service_pack_and_dependent_load_flags, edit_list, security_cookie;
    uint32_t safe_exception_handler_table, safe_exception_handler_count;
    uint32_t guard_check_function, guard_dispatch_function, guard_function_table, guard_function_count;
    uint32_t guard_flags, code_integrity[3];
    uint32_t guard_address_taken_iat_table, guard_address_taken_iat_count;
    uint32_t guard_long_jump_table, guard_long_jump_count;
};
_Static_assert(sizeof(struct load_configuration) == 120, "the 32-bit load configuration's size");

#define AS_WORD(symbol) ((uint32_t)(uintptr_t)(symbol))

/* The linker finds the load configuration by this name. */
__attribute__((used)) const struct load_configuration _load_config_used = {
    .size = sizeof(struct load_configuration),
    .guard_check_function = AS_WORD(&__guard_check_icall_fptr),
    .guard_function_table = AS_WORD(__guard_fids_table),
    .guard_function_count = AS_WORD(__guard_fids_count),
    .guard_flags = AS_WORD(__guard_flags),
    .guard_address_taken_iat_table = AS_WORD(__guard_iat_table),
    .guard_address_taken_iat_count = AS_WORD(__guard_iat_count),
    .guard_long_jump_table = AS_WORD(__guard_longjmp_table),
    .guard_long_jump_count = AS_WORD(__guard_longjmp_count),
};
