// Text from outside (a rack, a store, the driver) made safe to stand in an
// HTML page, as element content or as an attribute value.
#pragma once

#include <string>
#include <string_view>

// `&`, `<`, `>`, `"` and `'` as character references; bytes that are not
// UTF-8 and control characters other than tab and line end as U+FFFD, so
// that whatever the input, the page parses as written.
std::string HtmlText(std::string_view text);
