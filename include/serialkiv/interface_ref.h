// The holder of one reference to a host interface. Every interface pointer
// that the module keeps sits in one of these, so that each AddRef is paired
// with exactly one Release on every path, unwinding included.
#pragma once

#ifndef __cplusplus
#error "serialkiv/interface_ref.h is C++ only: C code calls AddRef and Release through lpVtbl itself"
#endif

#include <utility>

#include "serialkiv/expert_interfaces.h"
#include "serialkiv/host_interfaces.h"
#include "serialkiv/identifiers.h"

// The identifier that QueryInterface is asked with for an interface: named
// for each interface that a holder may be asked for, so that As<I>() can
// neither pass one interface's identifier and adopt the answer as another
// nor compile for an interface without one.
template <class I>
struct InterfaceTag {};
inline constexpr const ObjectId& InterfaceIdOf(InterfaceTag<IcwzUnknown>) { return IID_IcwzUnknown; }
inline constexpr const ObjectId& InterfaceIdOf(InterfaceTag<IcwzFastStorage>) { return IID_IcwzFastStorage; }
inline constexpr const ObjectId& InterfaceIdOf(InterfaceTag<IcwzResourceExpert>) { return IID_IcwzResourceExpert; }
inline constexpr const ObjectId& InterfaceIdOf(InterfaceTag<IcwzResourceExpert4>) { return IID_IcwzResourceExpert4; }

// Told of every AddRef and Release that a holder makes; by default no one is.
struct ReferenceCallsUnobserved {
    static void Called() noexcept {}
};

template <class T, class Observer = ReferenceCallsUnobserved>
class InterfaceRef {
public:
    InterfaceRef() noexcept = default;

    // Takes a reference of its own: the caller keeps the one it has.
    explicit InterfaceRef(T* pointer) noexcept : pointer_(pointer) { AddRefHeld(); }

    InterfaceRef(const InterfaceRef& other) noexcept : pointer_(other.pointer_) { AddRefHeld(); }
    InterfaceRef(InterfaceRef&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}

    ~InterfaceRef() { Reset(); }

    // AddRef of the new pointer comes before Release of the old one, so that
    // assigning the pointer already held never lets its count reach zero.
    InterfaceRef& operator=(T* pointer) noexcept {
        if (pointer != nullptr) AddRefOf(pointer);
        T* old = std::exchange(pointer_, pointer);
        if (old != nullptr) ReleaseOf(old);
        return *this;
    }
    InterfaceRef& operator=(const InterfaceRef& other) noexcept { return *this = other.pointer_; }
    InterfaceRef& operator=(InterfaceRef&& other) noexcept {
        if (this != &other) {
            Reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }

    void Reset() noexcept {
        if (T* old = std::exchange(pointer_, nullptr)) ReleaseOf(old);
    }

    // For an out argument: the holder is emptied and its slot handed to the
    // host, and the pointer written there is owned as it stands (the host
    // added the reference for the caller).
    T** OutSlot() noexcept {
        Reset();
        return &pointer_;
    }

    // Adopts a reference that the caller was given and gives up: no AddRef
    // now, one Release when the holder lets it go. What it held before is
    // released.
    void Attach(T* pointer) noexcept {
        T* old = std::exchange(pointer_, pointer);
        if (old != nullptr) ReleaseOf(old);
    }

    // Hands the reference to the caller, who releases it; the holder is empty.
    [[nodiscard]] T* Detach() noexcept { return std::exchange(pointer_, nullptr); }

    // Asks the held object for interface I: QueryInterface's status, with
    // `into` holding whatever the object handed out (on failure too, so
    // that a reference left there is given back). An empty holder asks
    // nothing and answers E_POINTER.
    template <class I, class IntoObserver>
    HRESULT As(InterfaceRef<I, IntoObserver>& into) const noexcept {
        into.Reset();
        if (pointer_ == nullptr) return status::Pointer;
        void* handedOut = nullptr;
        const HRESULT queried = pointer_->QueryInterface(&InterfaceIdOf(InterfaceTag<I>{}), &handedOut);
        into.Attach(static_cast<I*>(handedOut));
        return queried;
    }

    T* Get() const noexcept { return pointer_; }
    T* operator->() const noexcept { return pointer_; }
    explicit operator bool() const noexcept { return pointer_ != nullptr; }

private:
    void AddRefHeld() noexcept {
        if (pointer_ != nullptr) AddRefOf(pointer_);
    }
    static void AddRefOf(T* pointer) noexcept {
        pointer->AddRef();
        Observer::Called();
    }
    static void ReleaseOf(T* pointer) noexcept {
        pointer->Release();
        Observer::Called();
    }

    T* pointer_ = nullptr;
};
