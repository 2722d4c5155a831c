// A text that the store handed out: the caller owns it and gives it back
// with cwzFree, exactly once, on every path.
#pragma once

#include <utility>

#include "diagnostics/diagnostic_notes.h"
#include "serialkiv/abi_types.h"
#include "serialkiv/cwzutils.h"

class HostText {
public:
    HostText() noexcept = default;
    explicit HostText(WideChar* text) noexcept : text_(text) {}
    HostText(HostText&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
    HostText& operator=(HostText&& other) noexcept {
        if (this != &other) {
            Free();
            text_ = std::exchange(other.text_, nullptr);
        }
        return *this;
    }
    HostText(const HostText&) = delete;
    HostText& operator=(const HostText&) = delete;
    ~HostText() { Free(); }

    // A host's cwzFree is not asked to take a null block.
    void Free() noexcept {
        if (WideChar* text = std::exchange(text_, nullptr)) {
            cwzFree(text);
            diagnostics::TextFreed();
        }
    }

    // For an out argument, as InterfaceRef::OutSlot.
    WideChar** OutSlot() noexcept {
        Free();
        return &text_;
    }

    const WideChar* Get() const noexcept { return text_; }
    explicit operator bool() const noexcept { return text_ != nullptr; }

private:
    WideChar* text_ = nullptr;
};
