// describe: what the module tells a host about itself before any work.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "command_words.h"
#include "commands.h"
#include "common_options.h"
#include "host_error.h"
#include "module_loader.h"
#include "report.h"
#include "serialkiv/cwzutils.h"
#include "status_text.h"

namespace {

// Holds copies of everything it prints, so it depends neither on the module's descriptor memory
// nor on the module staying loaded.
struct DescribeResult final : CommandResult {
    std::string module;
    U32 components = 0;
    std::vector<unsigned char> descriptor;
    std::string componentText;

    nlohmann::ordered_json Json() const override {
        std::string hex;
        // Two digits for each byte, zero-padded, so that the string can be cut back into bytes:
        // 0x0a and 0xff give "0aff".
        for (unsigned char byte : descriptor) hex += fmt::format("{:02x}", byte);
        return {{"module", module}, {"components", components}, {"descriptor", hex}, {"componentText", componentText}};
    }

    std::string Text() const override {
        std::string text = fmt::format("module: {}\ncomponents: {}\ndescriptor ({} bytes):\n", module, components, descriptor.size());
        // Sixteen bytes a row, with the row's offset in hexadecimal in front. Twenty bytes give a
        // full row "00:" and a row "10:" with the remaining four; the second condition of the
        // inner loop ends the short row.
        for (std::size_t row = 0; row < descriptor.size(); row += 16) {
            text += fmt::format("  {:02x}:", row);
            for (std::size_t i = row; i < row + 16 && i < descriptor.size(); ++i) text += fmt::format(" {:02x}", descriptor[i]);
            text += "\n";
        }
        text += fmt::format("component text ({} bytes):\n", componentText.size());
        std::size_t start = 0;
        // Splits at each CR LF and indents every piece. The comparison includes the end of the
        // text, so a text that ends in CR LF shows a last blank line, and an empty text shows one
        // blank line. The search from the end finds nothing, which leaves the loop.
        while (start <= componentText.size()) {
            const std::size_t end = componentText.find("\r\n", start);
            text += "  " + componentText.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\n";
            if (end == std::string::npos) break;
            start = end + 2;
        }
        return text;
    }
};

class DescribeCommand final : public Command {
public:
    DescribeCommand()
        : Command("describe", "the module's component descriptor and component text",
                  "Loads the module and prints the component descriptor that cwzGetResourceExpertsAsComponents\n"
                  "hands out and the component text (the COMPONENT_INFO resource BINDING_CLASSES).\n") {}

    void Declare(CommandLine& line) override {
        DeclareJson(line, output_);
        DeclareModule(line, module_);
    }

    int Run() override {
        // Loads the module directly instead of through a HostSession, since neither a rack nor a
        // store is needed to read what the module says about itself.
        const LoadedModule module(module_ ? FileCallPath(*module_) : DefaultModulePath());
        DescribeResult result;
        result.module = module.path();
        void* descriptor = nullptr;
        const HRESULT status = module.exports().getComponents(&descriptor, &result.components);
        // Must come before the descriptor is read: after a failing call there may be nothing
        // behind the pointer.
        if (Failed(status)) throw FailureError("cwzGetResourceExpertsAsComponents failed: " + StatusText(status));
        const auto* bytes = static_cast<const unsigned char*>(descriptor);
        // The size is a fixed constant, not something the call reports. The bytes are copied first
        // because the next line frees the block, which the module allocated and the caller has to
        // release.
        result.descriptor.assign(bytes, bytes + kComponentDescriptorSize);
        cwzFree(descriptor);
        result.componentText = module.componentText();
        return Report(Name(), output_).Print(result);
    }

private:
    OutputOptions output_;
    std::optional<std::string> module_;
};

}  // namespace

std::unique_ptr<Command> MakeDescribeCommand() { return std::make_unique<DescribeCommand>(); }
