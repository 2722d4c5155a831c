/*
 * Declares the module's entry point, with C linkage, for the system loader.
 */
#pragma once

#include "win32.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
