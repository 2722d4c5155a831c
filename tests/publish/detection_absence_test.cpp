// Detection when the driver library is missing or lacks its entry: it fails
// before the store is reached, and a library that was loaded is released
// once. These tests take the driver away from the prefix that all test
// programs share: they run alone.
#include "publish/detection_fixture.h"
#include "support/driver_file_replaced.h"

namespace {

using ::testing::IsEmpty;

TEST_F(DetectionTest, WithoutAUsableDriverLibraryFailsAndLeavesTheStoreUntouched) {
    struct Case {
        const char* driver;
        std::optional<const char*> file;
        U32 loads;
    };
    const Case cases[] = {
        {"no library", std::nullopt, 0},
        {"a library without the entry", kDriverWithoutEntry, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.driver);
        const DriverFileReplaced replaced(test.file);
        EXPECT_EQ(Detect(RealisticRack()), status::Fail);
        EXPECT_EQ(changed, 0);
        EXPECT_THAT(recorder.Calls(), IsEmpty());
        EXPECT_EQ(simserial::Loads().loads, test.loads);
        EXPECT_EQ(simserial::Loads().unloads, test.loads) << "released exactly once";
    }
}

}  // namespace
