// The store file under runs at once, links, modes, killed runs and a full
// disk: every run succeeds or fails cleanly, the file always parses, and no
// update is lost.
#include <map>
#include <set>
#include <thread>

#include <gmock/gmock.h>

#include "host_tool_fixture.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/stat.h>
#endif

namespace {

using nlohmann::json;
using ::testing::HasSubstr;

#if defined(_WIN32)
constexpr int kRounds = 1;  // each run takes a while under Wine
#else
constexpr int kRounds = 3;
#endif
constexpr int kRunsAtOnce = 8;

class StoreFileTool : public HostToolTest {
protected:
    // `arguments(i)` for i from 0, each run in a thread of its own.
    template <class Arguments>
    std::vector<ToolRun> RunAtOnce(int count, const Arguments& arguments) const {
        std::vector<ToolRun> runs(static_cast<std::size_t>(count));
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back([&, i] { runs[static_cast<std::size_t>(i)] = RunTool(arguments(i), scratch_, "run" + std::to_string(i)); });
        for (std::thread& thread : threads) thread.join();
        return runs;
    }

    // The files of the scratch folder besides the runs' own output.
    std::vector<std::string> StoreFolder() const {
        std::vector<std::string> names;
        for (const std::string& name : ScratchFiles())
            if (!name.ends_with(".out") && !name.ends_with(".err")) names.push_back(name);
        return names;
    }
};

// The RxFifo value of COM3 in a store file.
json StoredRxFifo(const std::string& text) { return StoredPortValue(text, "COM3", "0x58C0004A"); }

TEST_F(StoreFileTool, RunsAtOnceEachSeeTheStoreTheOneBeforeLeft) {
    const std::string store = DetectedStore();
    const std::string rack = Example("lab-rack.json");
    const std::vector<std::string> folder = {"lab.json", "lab.json.lock"};

    // Detections of unchanged hardware: the same boards, no change.
    const std::string boards = json::parse(FileBytes(store)).dump();
    for (const ToolRun& run : RunAtOnce(kRunsAtOnce, [&](int) { return std::vector<std::string>{"detect", rack, "--store", store, "--json"}; })) {
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_FALSE(run.Json().at("boardsChanged").get<bool>());
    }
    EXPECT_EQ(json::parse(FileBytes(store)).dump(), boards);
    EXPECT_EQ(StoreFolder(), folder);

    // Each apply sets a value of its own; the values that the runs saw
    // before theirs must form one chain from the first value to the last.
    unsigned value = 100;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const unsigned first = value + 1;
        const std::vector<ToolRun> runs = RunAtOnce(kRunsAtOnce, [&](int i) {
            return std::vector<std::string>{"apply", rack, "COM3", "RxFifo=" + std::to_string(first + static_cast<unsigned>(i)), "--store", store, "--json"};
        });
        std::map<unsigned, unsigned> next;  // the value a run saw -> the value it left
        for (const ToolRun& run : runs) {
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const json change = run.Json().at("changes").at(0);
            EXPECT_TRUE(next.emplace(change.at("before").get<unsigned>(), change.at("after").get<unsigned>()).second)
                << "two runs saw the same store: an update was lost";
        }
        std::set<unsigned> seen;
        unsigned at = round == 0 ? 32 : value;
        while (next.count(at) != 0 && seen.insert(at).second) at = next[at];
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRunsAtOnce));
        EXPECT_EQ(StoredRxFifo(FileBytes(store)), at);
        EXPECT_EQ(StoreFolder(), folder) << "no temporary file is left";
        value = at;
    }
}

TEST_F(StoreFileTool, ALeftoverTemporaryFileIsCleanedUp) {
    const std::string store = DetectedStore();
    const std::string before = FileBytes(store);
    WriteScratch("lab.json.tmp-99999-1", before.substr(0, before.size() / 2));
    ASSERT_EQ(Run({"apply", Example("lab-rack.json"), "COM3", "RxFifo=8", "--store", store}).exitCode, 0);
    EXPECT_EQ(StoredRxFifo(FileBytes(store)), 8);
    EXPECT_EQ(StoreFolder(), (std::vector<std::string>{"lab.json", "lab.json.lock"}));
}

#if !defined(_WIN32)

// A link could lead the save anywhere: it is refused before the run, and
// the file it names is left as it was.
TEST_F(StoreFileTool, ALinkedStoreIsRefusedAndItsTargetKept) {
    const std::string target = DetectedStore();
    const std::string before = FileBytes(target);
    std::filesystem::create_symlink("lab.json", scratch_ / "link.json");
    const ToolRun run = Run({"apply", Example("lab-rack.json"), "COM3", "RxFifo=4", "--store", Scratch("link.json")});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_THAT(run.err, HasSubstr("link.json: is a symbolic link"));
    EXPECT_TRUE(std::filesystem::is_symlink(scratch_ / "link.json"));
    EXPECT_EQ(FileBytes(target), before);
}

TEST_F(StoreFileTool, TheStoreKeepsItsMode) {
    const std::string store = DetectedStore();
    ASSERT_EQ(chmod(store.c_str(), 0600), 0);
    ASSERT_EQ(Run({"apply", Example("lab-rack.json"), "COM3", "RxFifo=4", "--store", store}).exitCode, 0);
    struct stat saved {};
    ASSERT_EQ(stat(store.c_str(), &saved), 0);
    EXPECT_EQ(saved.st_mode & 07777, 0600u);
}

// Started, then killed at some point of its run, saving included.
void KillDuring(const std::vector<std::string>& arguments, int microseconds) {
    const pid_t child = StartTool(arguments, "/dev/null", "/dev/null");
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    kill(child, SIGKILL);
    WaitForTool(child);
}

TEST_F(StoreFileTool, ARunKilledAtAnyPointLeavesAStoreThatParses) {
    const std::string store = DetectedStore();
    const std::string rack = Example("lab-rack.json");
    // From early in the run to after its end, in steps.
    for (int microseconds = 0; microseconds <= 600000; microseconds += 40000) {
        SCOPED_TRACE(microseconds);
        KillDuring({"apply", rack, "COM3", "RxFifo=" + std::to_string(microseconds / 1000 + 1), "--store", store}, microseconds);
        EXPECT_NO_THROW(json::parse(FileBytes(store)));
    }
    const ToolRun next = Run({"apply", rack, "COM3", "RxFifo=7", "--store", store});
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(StoredRxFifo(FileBytes(store)), 7);
    EXPECT_EQ(StoreFolder(), (std::vector<std::string>{"lab.json", "lab.json.lock"}));
}

TEST_F(StoreFileTool, AFullDiskFailsWithTheReasonAndKeepsTheStore) {
    const std::filesystem::path disk = scratch_ / "disk";
    std::filesystem::create_directories(disk);
    const std::string mount = "mount -t tmpfs -o size=64k serialkiv-test '" + disk.string() + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "no small file system can be mounted here (needs the right to mount)";
    const std::string store = (disk / "lab.json").string();
    const ToolRun detected = Run({"detect", Example("lab-rack.json"), "--store", store});
    if (detected.exitCode == 0) {
        const std::string before = FileBytes(store);
        // Fill the rest of the disk.
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
        filler.close();
        const ToolRun full = Run({"apply", Example("lab-rack.json"), "COM3", "RxFifo=4", "--store", store});
        EXPECT_EQ(full.exitCode, 3);
        EXPECT_THAT(full.err, HasSubstr("No space left on device"));
        EXPECT_EQ(FileBytes(store), before);
        EXPECT_EQ(ScratchFiles(disk), (std::vector<std::string>{"filler", "lab.json", "lab.json.lock"}));
    } else {
        ADD_FAILURE() << detected.err;
    }
    EXPECT_EQ(std::system(("umount '" + disk.string() + "'").c_str()), 0);
}

#endif

}  // namespace
