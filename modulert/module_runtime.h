// What the module's own start-up support needs at load and gives back at
// unload; called from DllMain, under the loader lock, so it only takes and
// frees a thread-local slot and reads the image's own headers.
#pragma once

#if defined(SK_OWN_EXCEPTION_RUNTIME)

// False when the module must not be loaded: no thread-local slot left, or
// an image that needs the runtime relocations this module never has.
bool PrepareModuleRuntime();
void ReleaseModuleRuntime();

// Parts of the above, each in the file of the runtime piece it serves.
bool PrepareExceptionState();
void ReleaseExceptionState();
bool ImageNeedsNoRuntimeRelocation();

#else

// Builds without it (natively, the debugging build) leave the runtime's
// own support in place, which needs nothing from DllMain.
inline bool PrepareModuleRuntime() { return true; }
inline void ReleaseModuleRuntime() {}

#endif
