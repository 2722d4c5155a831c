// Runs a detection where a command needs the module's inventory, and asks
// the module which board carries a port.
#pragma once

#include "host_session.h"
#include "report.h"
#include "store_tree.h"

// SerialKiv_PortFindBoard as a lookup: none when the module answers a
// failing status.
PortBoardLookup ModuleBoardLookup(const ModuleExports& module);

// The module keeps its inventory in process memory only: the queries run a
// detection in the same process first. A failing detection ends the run.
void DetectFirst(HostSession& session, Report& report);
