// Store values as output shows them.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "memory_store.h"

// UTF-8 for output; an unpaired surrogate becomes U+FFFD.
std::string Utf8Text(const std::u16string& text);
// A text in double quotes with JSON's escapes; bytes that are not UTF-8
// become U+FFFD.
std::string QuotedText(const std::string& text);

// 32, -1, "RS-232"; a U32 of 0xFFFFFFFF (an attribute the driver did not
// report) is shown in hexadecimal.
std::string ValueText(const memstore::PropertyValue& value);
nlohmann::ordered_json ValueJson(const memstore::PropertyValue& value);
