#include "publish/publish_port_objects.h"

#include "diagnostics/diagnostic_notes.h"
#include "inventory/inventory_tables.h"
#include "publish/text_property.h"

namespace {

void WritePortProperties(const ObjectRef& object, const PortRecord& port) {
    SetTextProperty(object, PropPortName, port.Name);
    CheckedSetU32(object, PropForceFifoEnable, port.ForceFifoEnable);
    CheckedSetU32(object, PropFifoRxMin, port.FifoRxMin);
    CheckedSetU32(object, PropFifoRxMax, port.FifoRxMax);
    CheckedSetU32(object, PropFifoRxDefault, port.FifoRxDefault);
    CheckedSetU32(object, PropRxFifo, port.RxFIFO);
    CheckedSetU32(object, PropFifoTxMin, port.FifoTxMin);
    CheckedSetU32(object, PropFifoTxMax, port.FifoTxMax);
    CheckedSetU32(object, PropFifoTxDefault, port.FifoTxDefault);
    CheckedSetU32(object, PropTxFifo, port.TxFIFO);
    CheckedSetU32(object, PropTransceiverMode, port.TransceiverMode);
    SetTextProperty(object, PropStandard, port.Standard);
    SetTextProperty(object, PropPortNumberText, port.PortNumberText);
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
