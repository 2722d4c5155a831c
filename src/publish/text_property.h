// Writing one of the module's 8-bit texts into a text property: widened on
// the stack for the one call.
#pragma once

#include <cstddef>

#include "publish/widen_text.h"
#include "store/store_calls.h"

template <std::size_t Size>
void SetTextProperty(const ObjectRef& object, PropertyId property, const char (&field)[Size]) {
    CheckedSetString(object, property, WideFieldText::OfField(field).c_str());
}
