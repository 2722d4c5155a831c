// describe: what the module tells a host about itself before any work.
#include <cstdio>
#include <string>

#include "commands.h"
#include "host_error.h"
#include "module_loader.h"
#include "report.h"
#include "serialkiv/cwzutils.h"
#include "status_text.h"

namespace {

std::string HexRows(const unsigned char* bytes, unsigned count) {
    std::string rows;
    char cell[16];
    for (unsigned row = 0; row < count; row += 16) {
        std::snprintf(cell, sizeof cell, "  %02x:", row);
        rows += cell;
        for (unsigned i = row; i < row + 16 && i < count; ++i) {
            std::snprintf(cell, sizeof cell, " %02x", bytes[i]);
            rows += cell;
        }
        rows += "\n";
    }
    return rows;
}

std::string HexText(const unsigned char* bytes, unsigned count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return lines;
}

int RunDescribe(const ParsedCommandLine& line) {
    const LoadedModule module(line.Value(kModuleOption.name).value_or(DefaultModulePath()));
    Report report = StartReport(line, "describe");
    report.data["module"] = module.path();
    void* descriptor = nullptr;
    U32 count = 0;
    const HRESULT hr = module.exports().getComponents(&descriptor, &count);
    AddStatus(report, hr);
    if (Failed(hr)) {
        report.data["failed"] = "cwzGetResourceExpertsAsComponents";
        report.text = StatusLine(hr);
        PrintReport(report);
        throw FailureError("cwzGetResourceExpertsAsComponents failed: " + StatusText(hr));
    }
    const auto* bytes = static_cast<const unsigned char*>(descriptor);
    report.data["components"] = count;
    report.data["descriptor"] = HexText(bytes, kComponentDescriptorSize);
    report.text = "module: " + module.path() + "\ncomponents: " + std::to_string(count) + "\ndescriptor (" +
                  std::to_string(kComponentDescriptorSize) + " bytes):\n" + HexRows(bytes, kComponentDescriptorSize);
    cwzFree(descriptor);

    const std::string text = module.componentText();
    report.data["componentText"] = Lines(text);
    report.text += "component text (" + std::to_string(text.size()) + " bytes):\n";
    for (const std::string& row : Lines(text)) report.text += "  " + row + "\n";
    PrintReport(report);
    return 0;
}

}  // namespace

Command DescribeCommand() {
    return {{"describe", "", "the module's component descriptor and component text",
             "Loads the module and prints the component descriptor that cwzGetResourceExpertsAsComponents\n"
             "hands out and the component text (the COMPONENT_INFO resource BINDING_CLASSES), a line\n"
             "each. With --json: \"components\", \"descriptor\" (its bytes in hexadecimal) and\n"
             "\"componentText\" (its lines), with the status.\n",
             {kJsonOption, kModuleOption}, 0, 0},
            RunDescribe};
}
