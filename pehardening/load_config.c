/* The image's load configuration directory. After the link,
   finish_image.py points the optional header's load-configuration entry at
   this object, found by its name _load_config_used in the linker map, with
   the size its Size field gives (the GNU linker of this toolchain leaves
   the entry empty). It carries what is true of this image: the stack protector's guard as
   the security cookie, which the loader randomises, and no structured
   exception handler table, as the image registers none (it is linked with
   --no-seh, which says so in its header). */
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

extern uintptr_t __stack_chk_guard;

/* Up to SEHandlerCount: the fields a 32-bit image's loader reads to find
   the cookie and the handler table; an image without Control Flow Guard
   ends there. */
const IMAGE_LOAD_CONFIG_DIRECTORY32 _load_config_used = {
    .Size = offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, SEHandlerCount) + sizeof(DWORD),
    .SecurityCookie = (DWORD)&__stack_chk_guard,
};
