/* The host's resource-expert interface chain, which the module's expert
   implements. Each interface only extends the one before it, so one method
   table serves them all. The host names the methods of slots 4 to 11; the
   module fixes only their place, width of arguments and result. */
#pragma once

#include "serialkiv/host_interfaces.h"
#include "serialkiv/serialkiv.h"

#ifdef __cplusplus

struct IcwzResourceExpert : IcwzUnknown {
    virtual HRESULT SK_STDCALL SetHostValue(U32 value, U32 unused) = 0;       // slot 3
    virtual HRESULT SK_STDCALL Slot4(U32 a1) = 0;                             // slot 4
    virtual HRESULT SK_STDCALL Slot5(U32 a1, U32 a2) = 0;                     // slot 5
    virtual HRESULT SK_STDCALL Slot6(U32 a1, U32 a2) = 0;                     // slot 6
    virtual HRESULT SK_STDCALL Slot7(U32 a1, U32 a2, U32 a3) = 0;             // slot 7
};

struct IcwzResourceExpert2 : IcwzResourceExpert {
    virtual HRESULT SK_STDCALL Slot8(U32 a1, U32 a2) = 0;                     // slot 8
    virtual HRESULT SK_STDCALL Slot9(U32 a1, U32 a2) = 0;                     // slot 9: calls slot 8
};

struct IcwzResourceExpert3 : IcwzResourceExpert2 {
    virtual HRESULT SK_STDCALL Slot10(U32 a1, U32 a2, U32 a3, U32 a4) = 0;    // slot 10
    virtual HRESULT SK_STDCALL Slot11(U32 a1, U32 a2, U32 a3, U32 a4, U32 a5, U32 a6, U32 a7,
                                      U32 a8) = 0;                            // slot 11
};

struct IcwzResourceExpert4 : IcwzResourceExpert3 {
    virtual HRESULT SK_STDCALL ApplyPortChanges(U32 a1, U32 a2, U32 a3, U32 a4, U32 recordCount,
                                                const ChangeRecord* records) = 0;  // slot 12
};

// Method-table slots, for callers that go through the table by index.
namespace expert_slot {
inline constexpr int QueryInterface = 0;
inline constexpr int AddRef = 1;
inline constexpr int Release = 2;
inline constexpr int SetHostValue = 3;
inline constexpr int ApplyPortChanges = 12;
inline constexpr int Destroy = 13;
inline constexpr int Count = 14;
}  // namespace expert_slot

#else /* C */

typedef struct IcwzResourceExpert IcwzResourceExpert;
typedef struct IcwzResourceExpert2 IcwzResourceExpert2;
typedef struct IcwzResourceExpert3 IcwzResourceExpert3;
typedef struct IcwzResourceExpert4 IcwzResourceExpert4;

/* Each interface's slots are those of the one before it and its own. Slot
   13, the module's destructor, is the module's alone: no host calls it. */
#define SK_RESOURCE_EXPERT_SLOTS(Self)                                            \
    SK_UNKNOWN_SLOTS(Self)                                                        \
    HRESULT(SK_STDCALL* SetHostValue)(Self * self, U32 value, U32 unused);       \
    HRESULT(SK_STDCALL* Slot4)(Self * self, U32 a1);                             \
    HRESULT(SK_STDCALL* Slot5)(Self * self, U32 a1, U32 a2);                     \
    HRESULT(SK_STDCALL* Slot6)(Self * self, U32 a1, U32 a2);                     \
    HRESULT(SK_STDCALL* Slot7)(Self * self, U32 a1, U32 a2, U32 a3);
#define SK_RESOURCE_EXPERT2_SLOTS(Self)                                           \
    SK_RESOURCE_EXPERT_SLOTS(Self)                                                \
    HRESULT(SK_STDCALL* Slot8)(Self * self, U32 a1, U32 a2);                     \
    HRESULT(SK_STDCALL* Slot9)(Self * self, U32 a1, U32 a2);
#define SK_RESOURCE_EXPERT3_SLOTS(Self)                                           \
    SK_RESOURCE_EXPERT2_SLOTS(Self)                                               \
    HRESULT(SK_STDCALL* Slot10)(Self * self, U32 a1, U32 a2, U32 a3, U32 a4);    \
    HRESULT(SK_STDCALL* Slot11)(Self * self, U32 a1, U32 a2, U32 a3, U32 a4, U32 a5, U32 a6, U32 a7, U32 a8);
#define SK_RESOURCE_EXPERT4_SLOTS(Self)                                           \
    SK_RESOURCE_EXPERT3_SLOTS(Self)                                               \
    HRESULT(SK_STDCALL* ApplyPortChanges)(Self * self, U32 a1, U32 a2, U32 a3, U32 a4, U32 recordCount, \
                                          const ChangeRecord* records);

struct IcwzResourceExpertVtbl {
    SK_RESOURCE_EXPERT_SLOTS(IcwzResourceExpert)
};
struct IcwzResourceExpert {
    const struct IcwzResourceExpertVtbl* lpVtbl;
};
struct IcwzResourceExpert2Vtbl {
    SK_RESOURCE_EXPERT2_SLOTS(IcwzResourceExpert2)
};
struct IcwzResourceExpert2 {
    const struct IcwzResourceExpert2Vtbl* lpVtbl;
};
struct IcwzResourceExpert3Vtbl {
    SK_RESOURCE_EXPERT3_SLOTS(IcwzResourceExpert3)
};
struct IcwzResourceExpert3 {
    const struct IcwzResourceExpert3Vtbl* lpVtbl;
};
struct IcwzResourceExpert4Vtbl {
    SK_RESOURCE_EXPERT4_SLOTS(IcwzResourceExpert4)
};
struct IcwzResourceExpert4 {
    const struct IcwzResourceExpert4Vtbl* lpVtbl;
};

#endif /* __cplusplus */
