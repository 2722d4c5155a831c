// The one table of status names: the module's lines, the host tool and C
// programs read a status alike, the store's not-found status included.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/status_names_c99.h"
#include "serialkiv/abi_types.h"
#include "serialkiv/status_names.h"

namespace {

// Holds the texts for statuses and system errors against literal tables, once through the header
// as C++ sees it and once through wrappers built as C. Both answers are compared with the same
// literal, so a difference between the languages shows up as a failure on one side. Each table
// ends with a code that has no name and must read "unknown".
TEST(StatusNames, EveryStatusReadsTheSameFromCAndCpp) {
    struct Case {
        HRESULT status;
        const char* text;
    };
    const Case cases[] = {
        {status::Ok, "0x00000000 S_OK"},
        {status::False, "0x00000001 S_FALSE"},
        {status::NoInterface, "0x80004002 E_NOINTERFACE"},
        {status::Pointer, "0x80004003 E_POINTER"},
        {status::Fail, "0x80004005 E_FAIL"},
        {status::OutOfMemory, "0x8007000E E_OUTOFMEMORY"},
        {status::InvalidArg, "0x80070057 E_INVALIDARG"},
        {static_cast<HRESULT>(0x80070490u), "0x80070490 HRESULT_FROM_WIN32(ERROR_NOT_FOUND)"},
        {static_cast<HRESULT>(0x80071234u), "0x80071234 unknown"},
    };
    for (const Case& c : cases) {
        // Eight digits, the 0x before them and the terminator make 11 characters. The C side gets
        // its own buffer, so its answer cannot be left over from the C++ call.
        char hex[SERIALKIV_HEX_TEXT_SIZE];
        char hexFromC[SERIALKIV_HEX_TEXT_SIZE];
        const std::string text =
            std::string(SerialKivHexText(static_cast<std::uint32_t>(c.status), hex)) + " " + SerialKivStatusName(c.status);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(std::string(HexSeenFromC(static_cast<std::uint32_t>(c.status), hexFromC)) + " " +
                      StatusNameSeenFromC(c.status),
                  c.text);
    }
}

TEST(StatusNames, TheSystemErrorsOfLoadingALibraryAreNamed) {
    struct Case {
        std::uint32_t error;
        const char* name;
    };
    // The number 4242 stands for the codes outside the table: the lookup returns a text for it
    // too, not null.
    const Case cases[] = {{2, "ERROR_FILE_NOT_FOUND"}, {126, "ERROR_MOD_NOT_FOUND"}, {127, "ERROR_PROC_NOT_FOUND"},
                          {193, "ERROR_BAD_EXE_FORMAT"}, {4242, "unknown"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(SerialKivSystemErrorName(c.error), c.name);
        EXPECT_STREQ(SystemErrorNameSeenFromC(c.error), c.name);
    }
}

}  // namespace
