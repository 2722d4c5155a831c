// The line of a driver library that cannot be used: its path, the system's
// error and what that error means here, so that a missing file, a file of
// the wrong kind, a missing dependency and a missing entry read apart.
// These tests take the driver away from the prefix that all test programs
// share: they run alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "diagnostics/diagnostics_fixture.h"
#include "publish/detection_fixture.h"
#include "support/driver_file_replaced.h"

namespace {

using ::testing::ElementsAre;

class DriverLoadingLinesTest : public DetectionTest {
protected:
    DiagnosticsFile file;
    DiagnosticsSetting setting{file.path.string()};
};

TEST_F(DriverLoadingLinesTest, TheLineGivesThePathTheSystemErrorAndWhatItMeans) {
    struct Case {
        const char* driver;
        std::optional<const char*> file;
        std::string failure;
    };
    const std::string library = "driver library \"C:\\vy-rt\\system\\serial.dll\"";
    const Case cases[] = {
        {"no file", std::nullopt, library + " not loaded, system error 126 ERROR_MOD_NOT_FOUND (no such file)"},
        {"a file that is no library", kDriverThatIsNoLibrary,
         library + " not loaded, system error 193 ERROR_BAD_EXE_FORMAT (not a library of the module's machine)"},
        {"a library whose dependency is missing", kDriverNeedingAbsentLibrary,
         library +
             " not loaded, system error 126 ERROR_MOD_NOT_FOUND (the file is there: a library it depends on is "
             "missing)"},
        {"a library without the entry", kDriverWithoutEntry,
         library + " has no entry VySerialExpertControlRequest, system error 127 ERROR_PROC_NOT_FOUND"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.driver);
        std::filesystem::remove_all(file.path);
        const DriverFileReplaced replaced(test.file);
        EXPECT_EQ(Detect(RealisticRack()), status::Fail);
        EXPECT_THAT(file.Lines(),
                    ElementsAre(FailureAt("SerialKiv_DetectBoards: driver loading", test.failure + ": 0x80004005 E_FAIL"),
                                Closing("SerialKiv_DetectBoards boards changed 0", 0, 0, "0x80004005 E_FAIL")));
    }
}

}  // namespace
