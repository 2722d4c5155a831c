// A loaded Windows module's image as tests read and change it: the names it
// exports, and its imports pointed at other functions, so that a test sees
// every call the module makes of one (its allocations, say).
#pragma once

#if defined(_WIN32)
#include <windows.h>

#include <string>
#include <vector>

// The names of the module's export table, in its order.
std::vector<std::string> ExportedNames(HMODULE module);

// Replaces the address that `module` imports from `library` and that
// resolved to `original`; false when the module imports no such function.
bool ReplaceImport(HMODULE module, const char* library, const void* original, const void* replacement);

// The address a loaded library's export resolved to in the modules that
// import it (not the calling program's own import stub).
const void* ExportAddress(const char* library, const char* function);
#endif
