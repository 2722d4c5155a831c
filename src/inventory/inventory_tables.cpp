#include "inventory_tables.h"

// Static storage without initializers: zero-filled at load, nothing runs.
PortRecord PortTable[kHighestComNumber + 1];
BoardTableData BoardTable;
