// Writing one of the module's 8-bit texts into a text property: widened on
// the stack for the one call.
#pragma once

#include "publish/widen_text.h"
#include "store/store_calls.h"

inline void SetTextProperty(const ObjectRef& object, PropertyId property, const char* text) {
    CheckedSetString(object, property, WideFieldText(text).c_str());
}
