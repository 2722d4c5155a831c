// port-info: a port's maximum baud rate and label.
#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "commands.h"
#include "property_values.h"
#include "query_command.h"

namespace {

constexpr U32 kDefaultLabelSize = 64;
constexpr U32 kLargestLabelSize = 65536;
// What the buffer holds before the call, to see whether the module wrote it.
constexpr char kUnwritten = '\x01';

struct PortInfo {
    U32 maxBaudRate = 0;
    std::optional<std::string> label;  // none when the module did not write it
};

class PortInfoResult final : public QueryResult {
public:
    PortInfoResult(const HostSession::Detection& detection, std::string port, bool detected, U32 labelSize)
        : QueryResult(detection), port_(std::move(port)), detected_(detected), labelSize_(labelSize) {}

    std::optional<PortInfo> info;  // none when the module answered a failing status

private:
    nlohmann::ordered_json AnswerJson() const override {
        nlohmann::ordered_json fields = {{"port", port_}, {"portDetected", detected_}};
        if (!info) return fields;
        fields["maxBaudRate"] = info->maxBaudRate;
        fields["labelSize"] = labelSize_;
        fields["labelWritten"] = info->label.has_value();
        fields["label"] = info->label ? nlohmann::ordered_json(*info->label) : nullptr;
        return fields;
    }

    std::string AnswerText() const override {
        if (!info) return {};
        return fmt::format("{}: MaxBaudRate {}, label {}\n", port_, info->maxBaudRate,
                           info->label ? QuotedText(*info->label)
                                       : fmt::format("not written (a buffer of {} bytes)", labelSize_));
    }

    std::string port_;
    bool detected_;
    U32 labelSize_;
};

class PortInfoCommand final : public QueryCommand {
public:
    PortInfoCommand()
        : QueryCommand("port-info", "a port's maximum baud rate and label (SerialKiv_PortGetInfo)",
                       "Asks SerialKiv_PortGetInfo for PORT's maximum baud rate and label. The module writes\n"
                       "the label only when it fits the buffer; the output says whether it did.\n",
                       Ports::Named) {}

private:
    void DeclareArguments(CommandLine& line) override {
        line.Argument("PORT", port_, "the port, COM3 say");
        line.Number("--label-size", labelSize_, kLargestLabelSize, "BYTES", "the size of the label buffer handed over (default 64)");
    }

    int Ask(HostSession& session, const HostSession::Detection& detection, const Report& report) override {
        const bool detected = NoteWhetherDetected(session, port_);
        const U32 labelSize = labelSize_.value_or(kDefaultLabelSize);
        PortInfoResult result(detection, port_, detected, labelSize);
        PortInfo info;
        std::vector<char> label(std::max<U32>(labelSize, 1), kUnwritten);
        const HRESULT status = session.Module().portGetInfo(0, port_.c_str(), &info.maxBaudRate, labelSize, label.data());
        if (!Failed(status)) {
            if (std::any_of(label.begin(), label.begin() + labelSize, [](char c) { return c != kUnwritten; }))
                info.label = std::string(label.data(), strnlen(label.data(), labelSize));
            result.info = info;
        }
        return FinishPortQuestion(session, report, result, detected, "SerialKiv_PortGetInfo", status);
    }

    std::string port_;
    std::optional<std::uint32_t> labelSize_;
};

}  // namespace

std::unique_ptr<Command> MakePortInfoCommand() { return std::make_unique<PortInfoCommand>(); }
