// Tests that run serialkiv-host as a process on the example racks, each in
// a scratch folder of its own for store files and crafted racks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/prefix_file.h"
#include "support/scratch_files.h"
#include "tool_process.h"

class HostToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = FreshScratchPath("host");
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

    // A store file of a detection on the lab rack.
    std::string DetectedStore() const {
        const std::string store = Scratch("lab.json");
        EXPECT_EQ(Run({"detect", Example("lab-rack.json"), "--store", store}).exitCode, 0);
        return store;
    }

    // The files of a folder, the scratch folder unless named, sorted: to
    // see that nothing was left behind.
    std::vector<std::string> ScratchFiles() const { return ScratchFiles(scratch_); }
    static std::vector<std::string> ScratchFiles(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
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

// The store file's value of a property of the port object named `port`.
inline nlohmann::json StoredPortValue(const std::string& storeText, const std::string& port, const char* property) {
    const nlohmann::json store = nlohmann::json::parse(storeText);
    for (const nlohmann::json& object : store.at("objects")) {
        const nlohmann::json& properties = object.at("properties");
        if (properties.value("0xB8C00043", "") == port) return properties.value(property, nlohmann::json());
    }
    return nlohmann::json();
}

// The one line that a failing run leaves on standard error.
inline std::string OneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1 ? text.substr(0, text.size() - 1) : "(not one line) " + text;
}
