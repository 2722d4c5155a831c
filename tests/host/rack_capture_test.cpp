// Capturing a rack through the installed simulated driver: a detection on
// the capture must leave the same store and get the same driver answers as
// one on the original rack, for the example racks and for racks made up
// at random from a fixed seed. The driver answers for the installed rack
// file on its own: this program never hands it a rack.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver_placement.h"
#include "simulator_log.h"
#include "memory_store.h"
#include "module_loader.h"
#include "read_attributes.h"
#include "safe_output.h"
#include "rack_capture.h"
#include "simserial.h"
#include "simserial_client.h"
#include "store_file.h"
#include "store_names.h"
#include "support/installed_rack.h"
#include "support/module_fixture.h"
#include "support/prefix_file.h"
#include "support/scratch_files.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What a detection left and heard.
struct Detection {
    HRESULT status = 0;
    std::string store;  // the store file's text
    nlohmann::ordered_json answers = nlohmann::ordered_json::array();
};

class RackCaptureTest : public ::testing::Test {
protected:
    // The driver goes in place once, with an empty rack; each rack then
    // only replaces the rack file beside it.
    void SetUp() override {
        folder_ = FreshScratchPath("racks");
        fs::create_directories(folder_);
        InstallSimulatedDriver(WriteRack(json::object(), "empty.json"));
    }

    static void Install(const json& rack) {
        fileio::ReplaceFileSafely(PrefixFile(kInstalledRack).string(), rack.dump(2), {});
    }
    void TearDown() override {
        RemoveInstalledRack();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string WriteRack(const json& rack, const std::string& name) const {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << rack.dump(2);
        return path.string();
    }

    Detection Detect() {
        const std::size_t before = logged_ = simulator_log::RequestCount(logged_);
        memstore::MemoryStore store;
        const ObjectId parent = store.AddObject(kParentClassId);
        std::uint8_t changed = 0;
        Detection detection;
        detection.status = ModuleUnderTest().exports().detectBoards(store.Storage(), store.Object(parent), &changed);
        const std::vector<DriverExchange> exchanges = simulator_log::Exchanges(before);
        logged_ += exchanges.size();
        for (std::size_t i = 0; i < exchanges.size(); ++i)
            detection.answers.push_back(DescribeExchange(i + 1, exchanges[i]).json);
        const fs::path saved = folder_ / "store.json";
        memstore::SaveStoreFile(store, saved.string());
        detection.store = FileBytes(saved);
        return detection;
    }

    static RackCapture Capture() { return CaptureInstalledDriver(); }

    // Installs `rack`, captures it and installs the capture in its place: both
    // detections must agree. Returns the capture.
    json ExpectCaptureDetectsAlike(const json& rack, const std::string& name) {
        Install(rack);
        const Detection original = Detect();
        const RackCapture capture = Capture();
        EXPECT_EQ(capture.status, 0) << name << ": " << capture.failure;
        for (const DriverExchange& exchange : capture.exchanges)
            EXPECT_TRUE(exchange.code == 1 || exchange.code == 2 || exchange.code == 3) << name << ": a set request";
        Install(capture.rack);
        const Detection again = Detect();
        EXPECT_EQ(again.status, original.status) << name;
        EXPECT_EQ(again.store, original.store) << name << "\ncapture: " << capture.rack.dump(2);
        EXPECT_EQ(again.answers, original.answers) << name << "\ncapture: " << capture.rack.dump(2);
        return capture.rack;
    }

    fs::path folder_;
    std::size_t logged_ = 0;  // requests logged so far: the log is never cleared here
};

json ReadJsonFile(const fs::path& path) {
    std::ifstream in(path);
    return json::parse(in, nullptr, true, /*ignore_comments=*/true);
}

TEST_F(RackCaptureTest, EveryExampleRackDetectsAlikeFromItsCapture) {
    for (const char* name : {"lab-rack", "uart-types", "full-rack"}) {
        const json rack = ReadJsonFile(PrefixFile((std::string("C:\\vy-rt\\racks\\") + name + ".json").c_str()));
        ExpectCaptureDetectsAlike(rack, name);
    }
}

// Random racks: ports on and off boards, attributes answered as numbers,
// texts (64 bytes or longer, empty, not UTF-8, of other letter cases) or
// not at all, boards sharing a unique identifier, a driver that writes no
// lengths. The same seed makes the same racks in every run.
class RandomRacks {
public:
    json Next() {
        json rack = {{"builtInPorts", json::array()}, {"boards", json::array()}};
        std::vector<unsigned> coms;
        for (unsigned com = 1; com <= 256; ++com) coms.push_back(com);
        for (std::size_t i = coms.size() - 1; i > 0; --i) std::swap(coms[i], coms[Below(i + 1)]);
        const std::size_t count = Chance(1) ? 256 : 1 + Below(16);
        std::size_t used = 0;
        while (used < count) {
            if (Chance(30)) {
                rack["builtInPorts"].push_back({{"com", coms[used++]}, {"attributes", Attributes(true)}});
                continue;
            }
            json board = {{"attributes", Attributes(false)}, {"ports", json::array()}};
            const std::size_t ports = std::min<std::size_t>(1 + Below(4), count - used);
            for (std::size_t p = 0; p < ports; ++p)
                board["ports"].push_back({{"com", coms[used++]}, {"attributes", Chance(50) ? Attributes(true) : json::object()}});
            rack["boards"].push_back(board);
        }
        if (Chance(10)) rack["driver"] = {{"reportsLength", false}};
        return rack;
    }

private:
    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(random_() % bound); }
    bool Chance(unsigned percent) { return Below(100) < percent; }

    json Text() {
        switch (Below(8)) {
            case 0: return "";
            case 1: return std::string(64 + Below(3), 'L');
            case 2: return {{"bytes", "4b49ff56"}};
            case 3: return std::string(63, 'x') + "\xc3\xa9";  // a letter cut in two at 64 bytes
            case 4: return "Built-In";
            case 5: return "built-in";
            default: return "T" + std::to_string(Below(5));
        }
    }

    json Attributes(bool portOwn) {
        static const char* const numbers[] = {"ForceFifoEnable", "FifoRxMin", "FifoRxMax", "FifoRxDefault", "RxFIFO",
                                              "FifoTxMin", "FifoTxMax", "FifoTxDefault", "TxFIFO", "TransceiverMode",
                                              "MaxBaudRate", "UniqueId", "SerialNumber", "NumberOfPorts",
                                              "SlotNumber", "ChassisNumber", "NeverRead"};
        static const char* const texts[] = {"Standard", "VYPortNumber", "BusType", "KIV_Name", "Isolation",
                                            "SerialControllerType"};
        json attributes = json::object();
        const unsigned share = portOwn ? 15 : 60;
        for (const char* name : numbers) {
            if (!Chance(share)) continue;
            const bool fewIds = std::string(name) == "UniqueId";
            attributes[name] = Chance(10) ? json(nullptr) : json(fewIds ? Below(4) : random_());
        }
        for (const char* name : texts) {
            if (Chance(share)) attributes[name] = Chance(10) ? json(nullptr) : Text();
        }
        return attributes;
    }

    std::mt19937 random_{20261223};
};

TEST_F(RackCaptureTest, RandomRacksDetectAlikeFromTheirCaptures) {
#if defined(_WIN32)
    constexpr int kRacks = 30;  // each Wine process start costs; the variety is the same
#else
    constexpr int kRacks = 300;
#endif
    RandomRacks racks;
    for (int i = 0; i < kRacks; ++i) {
        ExpectCaptureDetectsAlike(racks.Next(), "random-" + std::to_string(i));
        if (HasFailure()) break;
    }
}

TEST_F(RackCaptureTest, TextsKeepTheirBytesAndRefusedReadsStayRefused) {
    const json rack = {{"builtInPorts", {{{"com", 7},
                                          {"attributes",
                                           {{"KIV_Name", nullptr},
                                            {"Standard", std::string(70, 'S')},
                                            {"VYPortNumber", {{"bytes", "50ff"}}},
                                            {"MaxBaudRate", 115200}}}}}}};
    const json capture = ExpectCaptureDetectsAlike(rack, "texts");
    json attributes = json::object();
    for (const char* name : kReadAttributes) attributes[name] = nullptr;
    attributes["MaxBaudRate"] = 115200;
    attributes["Standard"] = std::string(64, 'S');
    attributes["VYPortNumber"] = {{"bytes", "50ff"}};
    const json expected = {{"builtInPorts", {{{"com", 7}, {"attributes", attributes}}}}, {"boards", json::array()}};
    EXPECT_EQ(json::parse(capture.dump()), expected);
}

// A read refused every time is listed and written as refused; one that a
// request's number failed is answered the second time, listed apart, and
// written with its answer.
TEST_F(RackCaptureTest, ReadsRefusedAndReadsAnsweredByTheOrderAreListed) {
    const json described = EveryReadAnswered({{"KIV_Name", "Built-In"}});
    json refusing = described;
    refusing["SlotNumber"] = nullptr;
    refusing["Isolation"] = nullptr;
    struct Case {
        const char* name;
        json rack;
        std::vector<CapturedRead> refused;
        std::vector<CapturedRead> orderDependent;
    } cases[] = {
        {"every read answered", {{"builtInPorts", {{{"com", 1}, {"attributes", described}}}}}, {}, {}},
        {"refused on two ports",
         {{"builtInPorts", {{{"com", 1}, {"attributes", refusing}}, {{"com", 9}, {"attributes", {{"TxFIFO", nullptr}}}}}}},
         {{"COM1", "SlotNumber"}, {"COM1", "Isolation"}},
         {}},
        // The capture's first request lists the ports, the next four read
        // COM1's first four attributes (the failing number is put in below).
        {"a request's number failing",
         {{"builtInPorts", {{{"com", 1}, {"attributes", described}}}}, {"driver", {{"failRequests", {5}}}}},
         {},
         {{"COM1", "FifoRxDefault"}}},
    };
    // COM9 answers only the name that built-in ports answer unless told otherwise.
    for (const char* name : kReadAttributes)
        if (std::string(name) != "KIV_Name") cases[1].refused.push_back({"COM9", name});
    for (Case& test : cases) {
        // The driver counts requests from this program's first one.
        if (test.rack.contains("driver")) test.rack["driver"]["failRequests"][0] = simserial::LogSize() + 5;
        Install(test.rack);
        const RackCapture capture = Capture();
        ASSERT_EQ(capture.status, 0) << test.name << ": " << capture.failure;
        EXPECT_EQ(capture.refused, test.refused) << test.name;
        EXPECT_EQ(capture.orderDependent, test.orderDependent) << test.name;
        for (const CapturedRead& read : test.orderDependent)
            EXPECT_EQ(capture.rack["builtInPorts"][0]["attributes"][read.attribute], 2) << test.name;
    }
}

TEST_F(RackCaptureTest, AFailingPortListGivesNoRack) {
    for (const json& driver : {json{{"listPortsFails", true}}, json{{"listPortsLength", 255}}}) {
        Install({{"builtInPorts", {{{"com", 1}}}}, {"driver", driver}});
        const RackCapture capture = Capture();
        EXPECT_EQ(capture.status, static_cast<HRESULT>(0x80004005u)) << driver;
        EXPECT_FALSE(capture.failure.empty());
        EXPECT_TRUE(capture.rack.is_null());
        EXPECT_EQ(capture.exchanges.size(), 1u);
    }
}

TEST_F(RackCaptureTest, TheDriverFollowsItsRackFileAsItChanges) {
    // No file: an empty rack.
    fs::remove(PrefixFile(kInstalledRack));
    RackCapture capture = Capture();
    EXPECT_EQ(capture.status, 0);
    EXPECT_EQ(json::parse(capture.rack.dump()), json({{"builtInPorts", json::array()}, {"boards", json::array()}}));
    // A file that is not valid: every request fails, the port list first.
    fileio::ReplaceFileSafely(PrefixFile(kInstalledRack).string(), "{\"builtInPorts\": [", {});
    EXPECT_EQ(Capture().status, static_cast<HRESULT>(0x80004005u));
    // A valid one again: taken up at the next load.
    Install({{"builtInPorts", {{{"com", 2}}}}});
    capture = Capture();
    ASSERT_EQ(capture.status, 0) << capture.failure;
    EXPECT_EQ(capture.rack["builtInPorts"].size(), 1u);
}

}  // namespace
