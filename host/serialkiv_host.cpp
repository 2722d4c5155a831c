// A command-line host that loads the plug-in module the way a
// hardware-configuration host does and shows what it answers.
#include <cstdio>
#include <cstring>
#include <string>

#include "module_loader.h"
#include "serialkiv/cwzutils.h"

namespace {

void PrintUsage(std::FILE* to) {
    std::fputs(
        "Usage: serialkiv-host describe [--module PATH]\n"
        "\n"
        "  describe   load the module, print its component descriptor and component text\n"
        "\n"
        "Options:\n"
        "  --module PATH   the module file (default: the one beside this program)\n"
        "  --help          show this text\n",
        to);
}

void PrintHex(const unsigned char* bytes, unsigned count) {
    for (unsigned row = 0; row < count; row += 16) {
        std::printf("  %02x:", row);
        for (unsigned i = row; i < row + 16 && i < count; ++i) std::printf(" %02x", bytes[i]);
        std::printf("\n");
    }
}

int Describe(const std::string& modulePath) {
    LoadedModule module(modulePath);
    void* descriptor = nullptr;
    U32 count = 0;
    const HRESULT hr = module.exports().getComponents(&descriptor, &count);
    if (Failed(hr)) {
        std::fprintf(stderr, "serialkiv-host: cwzGetResourceExpertsAsComponents failed: 0x%08X\n", static_cast<unsigned>(hr));
        return 1;
    }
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

int main(int argc, char** argv) {
    std::string command;
    std::string modulePath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "--module") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "serialkiv-host: --module needs a path\n");
                return 2;
            }
            modulePath = argv[++i];
        } else if (arg.rfind("--module=", 0) == 0) {
            modulePath = arg.substr(9);
        } else if (command.empty() && arg[0] != '-') {
            command = arg;
        } else {
            std::fprintf(stderr, "serialkiv-host: unknown argument '%s' (see --help)\n", arg.c_str());
            return 2;
        }
    }
    if (command != "describe") {
        PrintUsage(stderr);
        return 2;
    }
    try {
        return Describe(modulePath.empty() ? DefaultModulePath() : modulePath);
    } catch (const ModuleLoadError& error) {
        std::fprintf(stderr, "serialkiv-host: %s\n", error.what());
        return 1;
    }
}
