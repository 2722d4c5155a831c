/* Compiled as C and as C++, with GetObject made a macro before or after the
   headers (WINDOWS_H_FIRST) as <windows.h> makes it (WITH_WINDOWS_H: the
   real header, where the compiler has one): the fast storage's slot is
   reached under its own name either way. */
#if defined(WINDOWS_H_FIRST)
#if defined(WITH_WINDOWS_H)
#include <windows.h>
#else
#define GetObject GetObjectW
#endif
#endif

#include "serialkiv/host_interfaces.h"

#if !defined(WINDOWS_H_FIRST)
#if defined(WITH_WINDOWS_H)
#include <windows.h>
#else
#define GetObject GetObjectW
#endif
#endif

HRESULT Fetch(IcwzFastStorage* fast, ObjectId id, IcwzObject** object);
HRESULT Fetch(IcwzFastStorage* fast, ObjectId id, IcwzObject** object) {
#ifdef __cplusplus
    return fast->GetObject(id, id, object);
#else
    return fast->lpVtbl->GetObject(fast, id, id, object);
#endif
}
