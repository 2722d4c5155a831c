// The sanitizers' settings of every test program, also when it runs outside
// ctest: leaks are always looked for, whatever the runtime's default, and a
// data race ends the program at once. The environment's ASAN_OPTIONS and
// TSAN_OPTIONS still come on top.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "detect_leaks=1"; }
#endif

#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() { return "halt_on_error=1:second_deadlock_stack=1"; }
#endif
