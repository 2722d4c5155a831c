#include "diagnostics_capture.h"

#include <fstream>
#include <random>
#include <system_error>

#include "host_error.h"
#include "serialkiv/serialkiv.h"
#include "win32.h"

namespace {

constexpr char kLinesFile[] = "diagnostics.log";

// A folder no other run has: the module takes only an absolute path, so
// the lines go below the system's temporary folder rather than beside the
// report, whose path may be relative.
std::filesystem::path FreshFolder() {
    std::random_device seed;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::filesystem::path folder = base / ("serialkiv-report-" + std::to_string(seed()));
        std::error_code failed;
        if (std::filesystem::create_directory(folder, failed)) return folder;
    }
    throw FailureError("no temporary folder could be made for the diagnostics lines in " + base.string());
}

}  // namespace

DiagnosticsCapture::DiagnosticsCapture() : folder_(FreshFolder()) {
    SetEnvironmentVariableA(SERIALKIV_DIAGNOSTICS_SETTING, (folder_ / kLinesFile).string().c_str());
}

DiagnosticsCapture::~DiagnosticsCapture() {
    SetEnvironmentVariableA(SERIALKIV_DIAGNOSTICS_SETTING, nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> DiagnosticsCapture::Lines() const {
    std::ifstream file(folder_ / kLinesFile, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}
