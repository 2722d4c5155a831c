// A driver channel opened by the module's own code on the simulated serial
// driver, with the rack that the test describes.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "driver/attribute_table.h"
#include "simserial_client.h"

class SimulatedDriverTest : public ::testing::Test {
protected:
    // Describes the rack and opens the channel on it afresh; the log then
    // starts empty.
    void Open(const nlohmann::json& rack) {
        CloseDriverChannel(channel);
        simserial::LoadRack(rack);
        ASSERT_EQ(OpenDriverChannel(channel), status::Ok);
    }
    void TearDown() override { CloseDriverChannel(channel); }

    DriverChannel channel;
};

// A rack port: {"com": n, "attributes": {...}}.
inline nlohmann::json RackPort(unsigned com, nlohmann::json attributes = nlohmann::json::object()) {
    return {{"com", com}, {"attributes", std::move(attributes)}};
}

// A rack board whose attributes every one of its ports answers.
inline nlohmann::json RackBoard(nlohmann::json attributes, std::vector<nlohmann::json> ports) {
    return {{"attributes", std::move(attributes)}, {"ports", std::move(ports)}};
}
