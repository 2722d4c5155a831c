// Tests that run serialkiv-host as a process on the example racks, each in
// a scratch folder of its own for store files and crafted racks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/prefix_file.h"
#include "tool_process.h"

#if defined(_WIN32)
#include <process.h>
#define SK_PROCESS_ID _getpid
#else
#include <unistd.h>
#define SK_PROCESS_ID getpid
#endif

class HostToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("serialkiv-host-") + test->test_suite_name() + "-" + test->name() + "-" +
                           std::to_string(SK_PROCESS_ID());
        std::replace(name.begin(), name.end(), '/', '-');
        scratch_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(scratch_);
        std::filesystem::create_directories(scratch_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }

    ToolRun Run(const std::vector<std::string>& arguments) const { return RunTool(arguments, scratch_); }

    // A run that must succeed, with its JSON output.
    nlohmann::json RunJson(std::vector<std::string> arguments) const {
        arguments.push_back("--json");
        const ToolRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return run.exitCode == 0 ? run.Json() : nlohmann::json::object();
    }

    std::string Scratch(const std::string& name) const { return (scratch_ / name).string(); }

    std::string WriteScratch(const std::string& name, const std::string& content) const {
        std::ofstream(scratch_ / name, std::ios::binary) << content;
        return Scratch(name);
    }

    // An example rack of examples/, as the test prefix holds it.
    static std::string Example(const std::string& name) {
        return PrefixFile(("C:\\vy-rt\\racks\\" + name).c_str()).string();
    }

    static std::string FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // The files of the scratch folder, to see that nothing was left behind.
    std::vector<std::string> ScratchFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path scratch_;
};

// The driver requests of a result, as "SetU32 RxFIFO=16" and "GetText Standard".
inline std::vector<std::string> RequestList(const nlohmann::json& requests) {
    std::vector<std::string> listed;
    for (const nlohmann::json& request : requests) {
        std::string text = request.at("request").get<std::string>() + " " + request.value("attribute", "");
        if (request.contains("value")) text += "=" + std::to_string(request["value"].get<unsigned>());
        if (!request.at("succeeded").get<bool>()) text += " failed";
        listed.push_back(text);
    }
    return listed;
}

// The one line that a failing run leaves on standard error.
inline std::string OneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1 ? text.substr(0, text.size() - 1) : "(not one line) " + text;
}
