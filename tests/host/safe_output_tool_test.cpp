// Every command that writes a file, pointed at a file it must not lose: one
// of its own inputs (by another name too), a symbolic link, a folder, a
// device or a pipe. Each is refused before the run with bad input's exit
// status, and the file is as it was; a write that fails leaves the old file.
// install-driver changes the driver's folder that every test program
// shares, so these tests run alone.
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host_tool_fixture.h"
#include "support/installed_rack.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr int kBadInput = 3;

// The writing commands (import writes into the driver only), {rack} the rack, {store} a store of it, {out} the
// file written.
const std::vector<std::vector<std::string>> kWritingCommands = {
    {"detect", "{rack}", "--store", "{out}"},
    {"apply", "{rack}", "COM3", "RxFifo=4", "--store", "{out}"},
    {"capture", "{rack}", "--output", "{out}"},
    {"report", "{rack}", "--store", "{store}", "--html", "{out}"},
};

// What a file is, to see it untouched: its bytes, or its kind.
std::string Seen(const fs::path& path) {
    std::error_code unknown;
    if (fs::is_symlink(path, unknown)) return "link to " + fs::read_symlink(path).string() + ": " + FileBytes(fs::canonical(path));
    if (fs::is_directory(path, unknown)) return "folder";
    if (!fs::is_regular_file(path, unknown)) return "special";
    return FileBytes(path);
}

class SafeOutputTool : public HostToolTest {
protected:
    void SetUp() override {
        HostToolTest::SetUp();
        rack_ = Scratch("rack.json");
        fs::copy_file(Example("lab-rack.json"), rack_);
        store_ = DetectedStore();
    }
    void TearDown() override {
        RemoveInstalledRack();
        HostToolTest::TearDown();
    }

    std::vector<std::string> Filled(const std::vector<std::string>& command, const std::string& out) const {
        std::vector<std::string> arguments;
        for (const std::string& word : command)
            arguments.push_back(word == "{rack}" ? rack_ : word == "{store}" ? store_ : word == "{out}" ? out : word);
        return arguments;
    }

    // Each writing command on `out` is refused, naming `why`, and leaves it as it was.
    void ExpectRefused(const std::string& out, const std::string& why,
                       const std::vector<std::vector<std::string>>& commands = kWritingCommands) const {
        const std::string before = Seen(out);
        for (const auto& command : commands) {
            const std::vector<std::string> arguments = Filled(command, out);
            SCOPED_TRACE(::testing::PrintToString(arguments));
            const ToolRun run = Run(arguments);
            EXPECT_EQ(run.exitCode, kBadInput) << run.err;
            EXPECT_THAT(OneLine(run.err), HasSubstr(out + ": " + why));
            EXPECT_THAT(run.err, HasSubstr("nothing was written"));
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(Seen(out), before);
        }
    }

    std::string rack_;
    std::string store_;
};

TEST_F(SafeOutputTool, TheRackItReadsIsRefusedByAnyName) {
    ExpectRefused(rack_, "is an input of this command");
    // The same file under a name of its own: told by its identity.
    std::error_code unsupported;
    fs::create_hard_link(rack_, Scratch("same-rack.json"), unsupported);
    if (!unsupported) ExpectRefused(Scratch("same-rack.json"), "is " + rack_ + ", an input of this command");
}

TEST_F(SafeOutputTool, TheReportRefusesTheStoreItReads) {
    const std::string before = FileBytes(store_);
    const ToolRun run = Run({"report", rack_, "--store", store_, "--html", store_});
    EXPECT_EQ(run.exitCode, kBadInput);
    EXPECT_THAT(run.err, HasSubstr(store_ + ": is an input of this command; nothing was written"));
    EXPECT_EQ(FileBytes(store_), before);
}

TEST_F(SafeOutputTool, ALinkAFolderAndWhatIsNoFileAreRefused) {
    fs::create_directories(scratch_ / "folder");
    ExpectRefused(Scratch("folder"), "is a folder, not a file");
    std::error_code unsupported;
    fs::create_symlink("lab.json", scratch_ / "link.json", unsupported);
    if (!unsupported) ExpectRefused(Scratch("link.json"), "is a symbolic link");
#if defined(_WIN32)
    // A store's lock file is the store's name with ".lock", which for NUL
    // names the device again: those commands fail at the lock instead.
    ExpectRefused("NUL", "is not a regular file", {kWritingCommands.begin() + 2, kWritingCommands.end()});
#else
    ASSERT_EQ(mkfifo(Scratch("pipe").c_str(), 0600), 0);
    ExpectRefused(Scratch("pipe"), "is not a regular file");
    // A device of its own, where this process may make one.
    if (geteuid() == 0 && mknod(Scratch("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        ExpectRefused(Scratch("null"), "is not a regular file");
#endif
}

TEST_F(SafeOutputTool, InstallingRefusesTheInstalledRackAsItsOwnRack) {
    ASSERT_EQ(Run({"install-driver", rack_}).exitCode, 0);
    const std::string installed = PrefixFile(kInstalledRack).string();
    const std::string before = FileBytes(installed);
    const ToolRun run = Run({"install-driver", installed});
    EXPECT_EQ(run.exitCode, kBadInput);
    EXPECT_THAT(run.err, HasSubstr("an input of this command; nothing was written"));
    EXPECT_EQ(FileBytes(installed), before);
    // Nor is the capture of the installed driver written over the rack it answers from.
    EXPECT_EQ(Run({"capture", "--installed-driver", "--output", installed}).exitCode, kBadInput);
    EXPECT_EQ(FileBytes(installed), before);
}

// A write that fails at its first step: the old file stays, and no
// temporary file is left.
TEST_F(SafeOutputTool, AFailedWriteLeavesTheOldFile) {
    // A name so long that no temporary file can be named beside it (past
    // the 255 bytes of a name natively, the 259 characters of an ANSI path
    // under Windows), which stops a process with every right as well as
    // any other.
#if defined(_WIN32)
    const std::size_t nameLength = 252 - (scratch_ / "").string().size();
#else
    const std::size_t nameLength = 248;
#endif
    const std::string out = Scratch(std::string(nameLength - 5, 'k') + ".json");
    fs::copy_file(store_, out);
    const std::vector<std::string> before = ScratchFiles();
    for (const auto& command : kWritingCommands) {
        const std::vector<std::string> arguments = Filled(command, out);
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ToolRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, kBadInput) << run.err;
        EXPECT_THAT(OneLine(run.err), HasSubstr(out + ": "));
        EXPECT_EQ(FileBytes(out), FileBytes(store_));
        std::vector<std::string> after = ScratchFiles();
        std::erase_if(after, [](const std::string& name) { return name.ends_with(".lock") || name.starts_with("tool."); });
        std::vector<std::string> expected = before;
        std::erase_if(expected, [](const std::string& name) { return name.ends_with(".lock") || name.starts_with("tool."); });
        EXPECT_EQ(after, expected);
    }
}

}  // namespace
