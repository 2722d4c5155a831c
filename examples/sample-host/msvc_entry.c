/* The entry point of the clang build, which links no C runtime start-up
   code: msvcrt.dll sets itself up when it is loaded, so the entry only runs
   main and leaves through exit, which flushes standard output. exit is
   declared here because the <stdlib.h> at hand is not one for this compiler. */
void __cdecl exit(int status);
int main(void);

void __stdcall SampleStart(void) { exit(main()); }
