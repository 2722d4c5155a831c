#include "serialkiv/serialkiv.h"

// Detection is not wired to its work yet.
extern "C" HRESULT SK_STDCALL SerialKiv_DetectBoards(IcwzStorage*, IcwzObject*, std::uint8_t*) { return status::Fail; }
