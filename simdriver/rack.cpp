#include "rack.h"

#include "json_input.h"
#include "contract/driver_attributes.h"

namespace simserial {
namespace {

// A port's own attributes over those it starts from.
PortAttributes Merged(PortAttributes attributes, const AttributeList& own) {
    for (const auto& [name, value] : own) attributes[name] = value;
    return attributes;
}

}  // namespace

Rack RackOf(const RackDescription& description) {
    Rack rack;
    rack.faults = description.faults;
    PortAttributes builtIn;
    builtIn[kAttributeBoardName.name] = AttributeValue{AttributeValue::Kind::Text, 0, SK_BUILT_IN_BOARD_NAME};
    for (const PortDescription& port : description.builtInPorts) rack.ports[port.com] = Merged(builtIn, port.attributes);
    for (const BoardDescription& board : description.boards) {
        const PortAttributes shared = Merged({}, board.attributes);
        for (const PortDescription& port : board.ports) rack.ports[port.com] = Merged(shared, port.attributes);
    }
    return rack;
}

Rack ParseRack(const std::string& text, const std::string& sourceName) {
    return RackOf(ReadRackDescription(text, sourceName));
}

Rack ReadRackFile(const std::string& path) {
    std::string text;
    try {
        text = jsontext::ReadInputFile(path);
    } catch (const jsontext::JsonInputError& bad) {
        throw RackError(bad.what());
    }
    // Outside the try, as ParseRack already turns input faults into RackError; the path becomes
    // the source name in them.
    return ParseRack(text, path);
}

}  // namespace simserial
