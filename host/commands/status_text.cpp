#include "status_text.h"

#include "serialkiv/status_names.h"

std::string StatusHex(HRESULT status) {
    char text[SERIALKIV_HEX_TEXT_SIZE];
    return SerialKivHexText(static_cast<std::uint32_t>(status), text);
}

std::string StatusName(HRESULT status) { return SerialKivStatusName(status); }

std::string StatusText(HRESULT status) { return StatusHex(status) + " " + StatusName(status); }
