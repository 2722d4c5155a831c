// The one reader of port names that the simulated driver and the report
// share, against the names the module writes.
#include <gtest/gtest.h>

#include <string_view>

#include "contract/port_names.h"
#include "inventory/inventory_fixture.h"

namespace {

TEST(PortNames, OnlyTheSpellingTheModuleWritesAddressesAPort) {
    const struct {
        std::string_view name;
        unsigned com;
    } cases[] = {
        {"COM1", 1}, {"COM3", 3}, {"COM10", 10}, {"COM256", 256},
        {"COM03", 0}, {"COM0", 0}, {"COM257", 0}, {"COM4294967299", 0}, {"COM", 0}, {"com3", 0},
        {"COM3 ", 0}, {" COM3", 0}, {"COM+3", 0}, {"COM-3", 0}, {"COM3x", 0}, {"CO3", 0}, {"", 0},
        {std::string_view("COM3\0", 5), 0},
    };
    for (const auto& test : cases) EXPECT_EQ(ComNumberOfPortName(test.name), test.com) << test.name;
}

TEST_F(InventoryTest, EveryPortTheModuleNamesReadsBackAsItsNumber) {
    nlohmann::json ports = nlohmann::json::array();
    for (unsigned com = 1; com <= SK_SERIAL_HIGHEST_COM_NUMBER; ++com) ports.push_back(RackPort(com));
    ASSERT_EQ(Enumerate({{"builtInPorts", ports}}), status::Ok);
    for (unsigned com = 1; com <= SK_SERIAL_HIGHEST_COM_NUMBER; ++com)
        EXPECT_EQ(ComNumberOfPortName(PortTable[com].Name), com) << PortTable[com].Name;
}

}  // namespace
