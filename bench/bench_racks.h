// The racks that the benchmarks detect: a few built-in ports first, then
// boards of equal size on consecutive COM numbers, every port answering
// every attribute that detection reads.
#pragma once

#include <string>

struct RackShape {
    unsigned builtInPorts = 0;
    unsigned boards = 0;
    unsigned portsPerBoard = 0;

    unsigned Ports() const { return builtInPorts + boards * portsPerBoard; }
    unsigned BoardPorts() const { return boards * portsPerBoard; }
    // "256p64b": ports and boards, for case names.
    std::string Tag() const;
    // "256 ports, 64 boards of 4", for tables.
    std::string Description() const;
};

// The rack's description, as a rack file holds it; boards named for their
// size, or all `boardName`.
std::string BenchRackText(const RackShape& shape, const char* boardName = nullptr);

// "COM" and the number.
std::string PortName(unsigned com);
