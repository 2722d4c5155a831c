// The serial resource expert: the object through which the host hands over
// the changes that a user made to serial port objects.
#pragma once

#include "serialkiv/expert_interfaces.h"
#include "win32.h"

class cSerialResourceExpert : public IcwzResourceExpert4 {
public:
    cSerialResourceExpert() = default;
    cSerialResourceExpert(const cSerialResourceExpert&) = delete;
    cSerialResourceExpert& operator=(const cSerialResourceExpert&) = delete;

    HRESULT SK_STDCALL QueryInterface(const ObjectId* iid, void** out) override;
    U32 SK_STDCALL AddRef() override;
    U32 SK_STDCALL Release() override;

    HRESULT SK_STDCALL SetHostValue(U32 value, U32 unused) override;
    HRESULT SK_STDCALL Slot4(U32 a1) override;
    HRESULT SK_STDCALL Slot5(U32 a1, U32 a2) override;
    HRESULT SK_STDCALL Slot6(U32 a1, U32 a2) override;
    HRESULT SK_STDCALL Slot7(U32 a1, U32 a2, U32 a3) override;
    HRESULT SK_STDCALL Slot8(U32 a1, U32 a2) override;
    HRESULT SK_STDCALL Slot9(U32 a1, U32 a2) override;
    HRESULT SK_STDCALL Slot10(U32 a1, U32 a2, U32 a3, U32 a4) override;
    HRESULT SK_STDCALL Slot11(U32 a1, U32 a2, U32 a3, U32 a4, U32 a5, U32 a6, U32 a7, U32 a8) override;
    HRESULT SK_STDCALL ApplyPortChanges(U32 a1, U32 a2, U32 a3, U32 a4, U32 recordCount,
                                        const ChangeRecord* records) override;

    // Slot 13, the last of the table: an explicit method rather than a C++
    // virtual destructor, which would take two slots and no flag. With bit 0
    // of `flags` set it also frees the object's memory. Returns the object.
    virtual void* SK_STDCALL Destroy(U32 flags);

    LONG referenceCount() const { return referenceCount_; }
    U32 hostValue() const { return hostValue_; }

protected:
    // Only Destroy ends an expert's life.
    ~cSerialResourceExpert() = default;

private:
    volatile LONG referenceCount_ = 0;
    U32 hostValue_ = 0;
};
