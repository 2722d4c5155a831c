// The detection that the queries run first, and the module's answer to
// which board carries a port.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "host_session.h"
#include "store_tree.h"

// SerialKiv_PortFindBoard as a lookup: none when the module answers a
// failing status.
PortBoardLookup ModuleBoardLookup(const ModuleExports& module);

// The module keeps its inventory in process memory only: the queries run a
// detection in the same process first, and show how it went as "detection"
// and as the line "Detection: 0x00000000 S_OK, boards changed: yes".
nlohmann::ordered_json DetectionJson(const HostSession::Detection& detection);
std::string DetectionText(const HostSession::Detection& detection);
