// The component text for builds without Win32 resources: the same bytes as
// the resource, taken from the same file.
#include "serialkiv/serialkiv.h"

extern "C" const char serialkivComponentInfo[];
extern "C" const char serialkivComponentInfoEnd[];

asm(".section .rodata\n"
    ".global serialkivComponentInfo\n"
    ".hidden serialkivComponentInfo\n"
    ".global serialkivComponentInfoEnd\n"
    ".hidden serialkivComponentInfoEnd\n"
    "serialkivComponentInfo:\n"
    ".incbin \"" SERIALKIV_COMPONENT_INFO_FILE "\"\n"
    "serialkivComponentInfoEnd:\n"
    ".previous\n");

extern "C" HRESULT SK_STDCALL SerialKiv_GetComponentInfo(const char** text, U32* size) {
    if (text == nullptr || size == nullptr) return status::Pointer;
    *text = serialkivComponentInfo;
    *size = static_cast<U32>(serialkivComponentInfoEnd - serialkivComponentInfo);
    return status::Ok;
}
