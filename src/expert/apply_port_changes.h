// Pushing the settings that a user changed on port objects into the serial
// driver: the work behind the expert's ApplyPortChanges.
#pragma once

#include "serialkiv/serialkiv.h"

// For every record whose object the type test takes for a port: reads the
// port's name, opens a driver channel of its own, and sends the current
// value of each changed property that has a driver attribute. Results:
// - S_FALSE: no record was processed;
// - S_OK: at least one was, and every driver request succeeded;
// - E_FAIL: the driver could not be opened or refused a request, or an
//   unexpected exception ended the call;
// - the status of a failed store call, unchanged;
// - 0x80070057: a port name that no driver request can carry (none, or
//   longer than 7 characters);
// - 0x80004003: a record without an object, a nonzero property count
//   without properties, or records missing altogether.
// The call ends at the first failure; what was sent before stays in the
// driver. Never throws.
HRESULT ApplyChangedPortSettings(U32 recordCount, const ChangeRecord* records) noexcept;
