// A text that the store handed out: the caller owns it and gives it back
// with cwzFree, exactly once, on every path.
#pragma once

#include "base/owned_handle.h"
#include "diagnostics/diagnostic_notes.h"
#include "serialkiv/abi_types.h"
#include "serialkiv/cwzutils.h"

struct HostTextRelease {
    using Value = WideChar*;
    // A host's cwzFree is not asked to take a null block.
    static bool Held(WideChar* text) noexcept { return text != nullptr; }
    static void GiveBack(WideChar* text) noexcept {
        cwzFree(text);
        diagnostics::TextFreed();
    }
};

using HostText = OwnedHandle<HostTextRelease>;
