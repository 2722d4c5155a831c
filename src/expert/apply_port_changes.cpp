#include "expert/apply_port_changes.h"

#include <array>

#include "diagnostics/diagnostic_notes.h"
#include "driver/driver_requests.h"
#include "expert/port_resource_name.h"
#include "inventory/port_fields.h"
#include "store/host_text.h"
#include "store/status_barrier.h"
#include "store/store_calls.h"

namespace {

// The port properties whose changes are sent, each with its driver
// attribute's name field, gathered from the port table when the module is
// compiled.
struct SentProperty {
    PropertyId property = 0;
    RequestName name;
};

constexpr std::size_t kSentCount = [] {
    std::size_t count = 0;
    for (const RecordField<PortRecord>& field : kPortFields) count += ApplySends(field);
    return count;
}();

constexpr std::array<SentProperty, kSentCount> kSentProperties = [] {
    std::array<SentProperty, kSentCount> sent{};
    std::size_t next = 0;
    for (const RecordField<PortRecord>& field : kPortFields) {
        if (!ApplySends(field)) continue;
        sent[next].property = field.property;
        sent[next++].name = RequestNameOf(*field.attribute);
    }
    return sent;
}();

// The name field of the driver attribute that takes changes of a port
// property; none for a property whose changes are not sent.
const AttributeNameField* DriverAttributeOf(PropertyId property) {
    for (const SentProperty& sent : kSentProperties) {
        if (sent.property == property) return &sent.name.field;
    }
    return nullptr;
}

// One record whose object is a port. `portName` belongs to the whole call,
// so that a name still held when the call ends is freed only after the
// object's reference has been given back.
HRESULT ApplyPortRecord(const ObjectRef& port, U32 number, const ChangeRecord& record, HostText& portName) {
    portName = CheckedGetString(port, PropPortName);
    DriverChannel channel;
    if (Failed(OpenDriverChannel(channel))) return status::Fail;

    const std::optional<ResourceName> resource = ResourceNameOf(portName.Get());
    // A name that the conversion left empty is shown as the store gave it.
    if (resource && resource->text[0] == '\0') diagnostics::AtItem("record", number, portName.Get());
    if (resource && resource->text[0] != '\0') diagnostics::AtItem("record", number, resource->text);
    portName.Reset();
    if (!resource) {
        diagnostics::Failure("port name that no driver request can carry", status::InvalidArg);
        return status::InvalidArg;
    }

    if (record.propertyCount != 0 && record.properties == nullptr) return status::Pointer;
    for (U32 i = 0; i < record.propertyCount; ++i) {
        const PropertyId property = record.properties[i];
        const AttributeNameField* attribute = DriverAttributeOf(property);
        if (attribute == nullptr) continue;
        // The value that the object holds now, not one that the host carries along.
        const U32 value = CheckedGetU32(port, property);
        if (!SetDriverU32(channel, resource->text, *attribute, value)) return status::Fail;
    }
    return status::Ok;
}

}  // namespace

HRESULT ApplyChangedPortSettings(U32 recordCount, const ChangeRecord* records) noexcept {
    HostText portName;
    return StatusOfBody([&]() -> HRESULT {
        HRESULT result = status::False;
        for (U32 i = 0; i < recordCount; ++i) {
            if (records == nullptr || records[i].object == nullptr) return status::Pointer;
            const ChangeRecord& record = records[i];
            diagnostics::AtItem("record", i + 1);
            const ObjectRef object(record.object);
            // The host's answer 1 means "not of the class"; every other value is a port.
            if (CheckedIsType(object, PortClassId) == 1) continue;
            result = status::Ok;
            const HRESULT applied = ApplyPortRecord(object, i + 1, record, portName);
            if (applied != status::Ok) return applied;
        }
        return result;
    });
}
