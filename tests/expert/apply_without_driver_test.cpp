// ApplyPortChanges when the driver cannot be opened.
#include "expert/apply_fixture.h"
#include "support/driver_file_replaced.h"

namespace {

using ::testing::ElementsAre;

// The object is given back before its name, and the records after it are
// not looked at.
TEST_F(ApplyTimelineTest, AFailedOpenEndsTheCallAfterTheNameIsRead) {
    const ObjectId first = AddObject(u"COM1", {{PropTxFifo, 16}});
    const ObjectId second = AddObject(u"COM3", {{PropTxFifo, 16}});
    DriverFileReplaced nothing(std::nullopt);
    EXPECT_EQ(Apply({Record(first, {PropTxFifo}), Record(second, {PropTxFifo})}), status::Fail);
    EXPECT_THAT(Events(), ElementsAre("AddRef", "IsType", "GetString PropPortName", "Release", "text freed"));
}

TEST_F(ApplyTimelineTest, ALibraryWithoutTheEntryIsReleasedOnce) {
    const ObjectId port = AddObject(u"COM1", {{PropTxFifo, 16}});
    DriverFileReplaced withoutEntry(kDriverWithoutEntry);
    EXPECT_EQ(Apply({Record(port, {PropTxFifo})}), status::Fail);
    EXPECT_THAT(Events(), ElementsAre("AddRef", "IsType", "GetString PropPortName", "driver loaded",
                                               "driver released", "Release", "text freed"));
}

}  // namespace
