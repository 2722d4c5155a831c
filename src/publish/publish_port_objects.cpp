/*
 * Pairs the named slots of PortTable with stored objects through one enumerator that both loops
 * share, so the removing loop must come second and sees just what the ports left over.
 */
#include "publish/publish_port_objects.h"

#include "diagnostics/diagnostic_notes.h"
#include "inventory/port_fields.h"
#include "publish/field_property.h"

namespace {

void WritePortProperties(const ObjectRef& object, const PortRecord& port) {
    WritePublishedFields<kPortFields>(object, port, [](PropertyId) {});
}

}  // namespace

HRESULT PublishPortObjects(const StorageRef& storage, const FastStorageRef& fastStorage) {
    const ObjectQueryRef query = CheckedCreateObjectQuery(storage, PortClassId);
    const EnumObjectRef portObjects = CheckedEnumObjects(fastStorage, query);
    U32 fetched = 0;
    for (unsigned n = 1; n <= kHighestComNumber; ++n) {
        const PortRecord& port = PortTable[n];
        if (port.Name[0] == '\0') continue;
        diagnostics::AtPort(port.Name);
        ObjectRef object;
        // With two stored objects and three named ports, the third CheckedNext returns a status
        // other than Ok, such as S_FALSE, and that port gets a new instance.
        if (CheckedNext(portObjects, object, fetched) != status::Ok) object = CheckedCreateInstance(storage, PortClassId);
        if (!object) return status::Fail;
        WritePortProperties(object, port);
    }
    diagnostics::AtItem("surplus port objects", 0);
    for (ObjectRef surplus; CheckedNext(portObjects, surplus, fetched) == status::Ok;) {
        CheckedRemoveObject(fastStorage, surplus);
    }
    return status::Ok;
}
