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

void PrintHex(const unsigned char* bytes, unsigned count) {
    for (unsigned row = 0; row < count; row += 16) {
        std::printf("  %02x:", row);
        for (unsigned i = row; i < row + 16 && i < count; ++i) std::printf(" %02x", bytes[i]);
        std::printf("\n");
    }
}

int RunDescribe(const ParsedCommandLine& line) {
    const LoadedModule module(line.Value(kModuleOption.name).value_or(DefaultModulePath()));
    void* descriptor = nullptr;
    U32 count = 0;
    const HRESULT hr = module.exports().getComponents(&descriptor, &count);
    if (Failed(hr)) throw FailureError("cwzGetResourceExpertsAsComponents failed: " + StatusText(hr));
    std::printf("module: %s\ncomponents: %u\ndescriptor (%u bytes):\n", module.path().c_str(), count,
                kComponentDescriptorSize);
    PrintHex(static_cast<const unsigned char*>(descriptor), kComponentDescriptorSize);
    cwzFree(descriptor);

    const std::string text = module.componentText();
    std::printf("component text (%zu bytes):\n", text.size());
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find("\r\n", start);
        std::printf("  %s\n", text.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return 0;
}

}  // namespace

Command DescribeCommand() {
    return {{"describe", "", "the module's component descriptor and component text",
             "Loads the module and prints the component descriptor that cwzGetResourceExpertsAsComponents\n"
             "hands out and the component text (the COMPONENT_INFO resource BINDING_CLASSES).\n",
             {kModuleOption}, 0, 0},
            RunDescribe};
}
