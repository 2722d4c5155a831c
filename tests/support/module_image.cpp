#include "module_image.h"

#if defined(_WIN32)
#include <cstdint>

namespace {

const unsigned char* At(HMODULE module, DWORD rva) { return reinterpret_cast<const unsigned char*>(module) + rva; }

DWORD Word(const void* address) { return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(address)); }

const IMAGE_DATA_DIRECTORY& Directory(HMODULE module, int entry) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(At(module, static_cast<DWORD>(dos->e_lfanew)));
    return nt->OptionalHeader.DataDirectory[entry];
}

}  // namespace

std::vector<std::string> ExportedNames(HMODULE module) {
    const IMAGE_DATA_DIRECTORY& directory = Directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
    std::vector<std::string> names;
    if (directory.Size == 0) return names;
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(At(module, directory.VirtualAddress));
    const auto* nameRvas = reinterpret_cast<const DWORD*>(At(module, exports->AddressOfNames));
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.emplace_back(reinterpret_cast<const char*>(At(module, nameRvas[i])));
    return names;
}

bool ReplaceImport(HMODULE module, const char* library, const void* original, const void* replacement) {
    const IMAGE_DATA_DIRECTORY& imports = Directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
    for (const auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(At(module, imports.VirtualAddress));
         entry->Name != 0; ++entry) {
        if (lstrcmpiA(reinterpret_cast<const char*>(At(module, entry->Name)), library) != 0) continue;
        auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA32*>(const_cast<unsigned char*>(At(module, entry->FirstThunk)));
        for (; thunk->u1.Function != 0; ++thunk) {
            if (thunk->u1.Function != Word(original)) continue;
            DWORD protection = 0;
            if (!VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, PAGE_READWRITE, &protection))
                return false;
            thunk->u1.Function = Word(replacement);
            VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, protection, &protection);
            return true;
        }
    }
    return false;
}

const void* ExportAddress(const char* library, const char* function) {
    HMODULE loaded = GetModuleHandleA(library);
    return loaded != nullptr ? reinterpret_cast<const void*>(GetProcAddress(loaded, function)) : nullptr;
}
#endif
