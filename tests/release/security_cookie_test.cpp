// The stack protector's guard in the loaded release module: the image's load
// configuration names it as the security cookie, and the loader has replaced
// the value the file holds with a random one, so that a guard read from the
// file on disk tells an overflow nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "module_loader.h"

namespace {

// The value every image's cookie has on disk; the loader replaces exactly this one.
constexpr std::uint32_t kCookieOnDisk = 0xBB40E64E;

// The security cookie that a loaded image's load configuration names, or
// nullptr where it names none.
const std::uint32_t* SecurityCookie(HMODULE module) {
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG];
    if (entry.VirtualAddress == 0 || entry.Size < offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, SEHandlerTable))
        return nullptr;
    const auto* config = reinterpret_cast<const IMAGE_LOAD_CONFIG_DIRECTORY32*>(base + entry.VirtualAddress);
    return reinterpret_cast<const std::uint32_t*>(static_cast<std::uintptr_t>(config->SecurityCookie));
}

TEST(StackGuard, TheLoaderGivesTheModulesSecurityCookieARandomValue) {
    HMODULE module = LoadLibraryA(DefaultModulePath().c_str());
    ASSERT_NE(module, nullptr) << DefaultModulePath();
    const std::uint32_t* cookie = SecurityCookie(module);
    ASSERT_NE(cookie, nullptr) << "the module's load configuration names no security cookie";
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const auto* at = reinterpret_cast<const unsigned char*>(cookie);
    EXPECT_TRUE(at >= base && at + sizeof(*cookie) <= base + nt->OptionalHeader.SizeOfImage)
        << "the security cookie lies outside the module";
    EXPECT_NE(*cookie, kCookieOnDisk) << "the loader left the cookie as the file holds it";
    EXPECT_NE(*cookie, 0u);
    std::printf("security cookie of the loaded module: %08x\n", static_cast<unsigned>(*cookie));
    FreeLibrary(module);
}

}  // namespace
