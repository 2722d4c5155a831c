// Compiled as C++17: the names that the module, the tests and the tools use
// are what they were, constant expressions included, next to the names
// that C hosts use.
#include <type_traits>

#include "serialkiv/cwzutils.h"
#include "serialkiv/expert_interfaces.h"
#include "serialkiv/identifiers.h"
#include "serialkiv/interface_ref.h"
#include "serialkiv/property_names.h"
#include "serialkiv/serial_driver.h"
#include "serialkiv/serialkiv.h"

// Pins names, values and types with static_assert, so compiling is the whole test and there is
// nothing to run. Each value used there must stay a constant expression, or the build fails even
// if the number is still right. The two functions at the end compile the helpers and the reference
// holder in ordinary code.
static_assert(PropRxFifo == 0x58C0004Au && RefParents == 0xEEC001A4u);
static_assert(TypeOfProperty(PropPortName) == PropertyType::Text);
static_assert(TypeOfProperty(RefChildren) == PropertyType::References);
// Fixes the position as well as the name: PropRxFifo has to stay the sixth entry of its table.
static_assert(kPortPropertyNames[5].id == PropRxFifo);
static_assert(kBoardPropertyNames[0].id == PropBoardName);
static_assert(kReferenceArrayNames[1].id == RefParents);
static_assert(ExpertClassId.Data1 == 0x3FAE2043u && IID_IcwzFastStorage.Data4[7] == 0xEE);
static_assert(status::NoInterface == SK_E_NOINTERFACE && status::Ok == SK_S_OK);
static_assert(kComponentDescriptorSize == SK_COMPONENT_DESCRIPTOR_SIZE);
// The size counts the terminating zero, so the entry name has 28 characters.
static_assert(kSerialDriverPath[0] == 'C' && sizeof kSerialDriverEntryName == 29);
// The types must match exactly, so a changed parameter or return type in either declaration stops
// the build.
static_assert(std::is_same_v<decltype(&SerialKiv_DetectBoards), SerialKiv_DetectBoards_t*>);
static_assert(std::is_same_v<decltype(&cwzCreateResourceExpert), cwzCreateResourceExpert_t*>);
static_assert(std::is_base_of_v<IcwzResourceExpert3, IcwzResourceExpert4>);
static_assert(std::is_same_v<IcwzObjectQuery, IcwzUnknown>);
static_assert(expert_slot::ApplyPortChanges == 12);

bool SameAsExpert(const ObjectId& id);
bool SameAsExpert(const ObjectId& id) { return SameObjectId(id, ExpertClassId) && !Failed(status::Ok); }

U32 Touch(IcwzObject* object);
U32 Touch(IcwzObject* object) {
    InterfaceRef<IcwzObject> held(object);
    return held->AddRef() + held->Release();
}
