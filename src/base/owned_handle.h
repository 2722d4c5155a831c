// The holder of one handle that must be given back exactly once: when the
// holder is reset, assigned or goes, on every path, and never while it is
// empty. It moves but does not copy, so that one handle has one owner.
//
// `Release` names the handle's type, `Value`, whose value-initialised form
// is the empty one; `Held` (true for a handle to give back) and `GiveBack`.
#pragma once

#include <utility>

template <class Release>
class OwnedHandle {
public:
    using Value = typename Release::Value;

    OwnedHandle() noexcept = default;
    explicit OwnedHandle(Value value) noexcept : value_(value) {}
    OwnedHandle(OwnedHandle&& other) noexcept : value_(std::exchange(other.value_, Value{})) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            value_ = std::exchange(other.value_, Value{});
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { Reset(); }

    // Emptied before the handle is given back, so that a holder is never
    // seen holding a handle that is gone.
    void Reset() noexcept {
        const Value old = std::exchange(value_, Value{});
        if (Release::Held(old)) Release::GiveBack(old);
    }

    // For an out argument: the holder is emptied and its slot handed out,
    // and what is written there is owned as it stands.
    Value* OutSlot() noexcept {
        Reset();
        return &value_;
    }

    const Value& Get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return Release::Held(value_); }

private:
    Value value_{};
};
