// The unwind tables are found through a word of this file's own that the
// linker places among them: the section that holds it is theirs. Neither
// its position nor a section name is relied on (the image keeps long
// section names only in a table that is not loaded), so no start or end
// object has to be linked first or last.
#include "image_sections.h"

#include <windows.h>

// This image's own headers, as the linker names them.
extern "C" const IMAGE_DOS_HEADER __ImageBase;

namespace {

// An empty record: a zero length, which ends a table for every reader of
// it and which the lookup steps over.
[[gnu::section(".eh_frame"), gnu::used]] const std::uint32_t kTableWord = 0;

}  // namespace

ImageSection UnwindTableSection() {
    const auto* image = reinterpret_cast<const std::uint8_t*>(&__ImageBase);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + __ImageBase.e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
    const auto word = reinterpret_cast<std::uintptr_t>(&kTableWord) - reinterpret_cast<std::uintptr_t>(image);
    for (unsigned i = 0; i < headers->FileHeader.NumberOfSections; ++i, ++section) {
        const std::size_t size = section->Misc.VirtualSize;
        if (word >= section->VirtualAddress && word - section->VirtualAddress < size)
            return {image + section->VirtualAddress, size};
    }
    return {nullptr, 0};
}
