#include "fuzz_driver.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "serialkiv/serial_driver.h"
#include "simserial.h"

namespace fuzzing {
namespace {

// Texts that decide something in the module, so that the fuzzer meets them
// without having to spell them.
const char* const kMeaningfulTexts[] = {"Built-In", "built-in", "RS-485", "RS-232",      "16550",
                                        "Exar16c654", "Oxford16c954", "Port1", "Port-2147483648", "pci"};

// A few values that often matter (unreported, sign bit, small board
// identifiers that collide), or any.
U32 PickU32(FuzzedDataProvider& data) {
    constexpr U32 kSpecial[] = {0, 1, 2, 3, 0xFFFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0x7FFFFFFFu};
    const auto form = data.ConsumeIntegralInRange<std::size_t>(0, std::size(kSpecial));
    return form < std::size(kSpecial) ? kSpecial[form] : data.ConsumeIntegral<U32>();
}

std::string AttributeIn(const void* in, U32 inSize) {
    if (in == nullptr) return {};
    const auto* bytes = static_cast<const char*>(in);
    return std::string(bytes, strnlen(bytes, std::min(inSize, SK_SERIAL_TEXT_SIZE)));
}

}  // namespace

FuzzDriver::FuzzDriver(FuzzedDataProvider& data) : data_(data) { SimSerial_SetAnswerSource(&FuzzDriver::Answer, this); }

FuzzDriver::~FuzzDriver() { SimSerial_SetAnswerSource(nullptr, nullptr); }

std::int32_t FuzzDriver::Answer(void* context, const char* resource, std::uint32_t code, const void* in,
                                std::uint32_t inSize, void* out, std::uint32_t outSize, std::uint32_t* outLength) {
    auto& driver = *static_cast<FuzzDriver*>(context);
    FuzzedDataProvider& data = driver.data_;
    DriverExchange& exchange = driver.exchanges_.emplace_back();
    exchange.hasResource = resource != nullptr;
    if (resource != nullptr) exchange.resource = resource;
    exchange.code = code;
    exchange.attribute = AttributeIn(in, inSize);
    if (SkSetRecord record; code == SK_SERIAL_REQUEST_SET_U32 && SkDecodeSetRecord(in, inSize, &record))
        exchange.value = record.value;
    // A driver that refuses a request writes nothing.
    exchange.succeeded = !data.ConsumeBool();
    if (!exchange.succeeded) return 0;
    ControlRequest request{};
    if (!KnownControlRequest(code, request)) return 1;
    switch (request) {
    case ControlRequest::RequestListPorts:
        driver.ListPorts(exchange, out, outSize);
        driver.ReportLength(exchange, outLength, static_cast<U32>(exchange.map.size()));
        break;
    case ControlRequest::RequestGetU32:
        driver.GetU32(exchange, out, outSize);
        driver.ReportLength(exchange, outLength, SK_SERIAL_U32_SIZE);
        break;
    case ControlRequest::RequestGetText:
        driver.GetText(exchange, out, outSize);
        driver.ReportLength(exchange, outLength, static_cast<U32>(exchange.text.size()));
        break;
    case ControlRequest::RequestSetU32: break;  // takes the value, writes nothing
    }
    return 1;
}

// A short list of present COM numbers with their map bytes, or all 256
// bytes as they come.
void FuzzDriver::ListPorts(DriverExchange& exchange, void* out, U32 outSize) {
    exchange.map.assign(SK_SERIAL_PRESENCE_MAP_SIZE, 0);
    if (data_.ConsumeBool()) {
        const std::vector<std::uint8_t> raw = data_.ConsumeBytes<std::uint8_t>(SK_SERIAL_PRESENCE_MAP_SIZE);
        std::copy(raw.begin(), raw.end(), exchange.map.begin());
    } else {
        const auto present = data_.ConsumeIntegralInRange<unsigned>(0, SK_SERIAL_PRESENCE_MAP_SIZE);
        for (unsigned i = 0; i < present && data_.remaining_bytes() > 0; ++i) {
            const auto com = data_.ConsumeIntegralInRange<unsigned>(1, SK_SERIAL_PRESENCE_MAP_SIZE);
            exchange.map[com - 1] = std::max<std::uint8_t>(1, data_.ConsumeIntegral<std::uint8_t>());
        }
    }
    if (out != nullptr) std::memcpy(out, exchange.map.data(), std::min(outSize, SK_SERIAL_PRESENCE_MAP_SIZE));
}

void FuzzDriver::GetU32(DriverExchange& exchange, void* out, U32 outSize) {
    exchange.value = PickU32(data_);
    if (out != nullptr) std::memcpy(out, &exchange.value, std::min(outSize, SK_SERIAL_U32_SIZE));
}

// A meaningful text or any bytes: fewer than 64 get their terminator, 64
// fill the buffer without one.
void FuzzDriver::GetText(DriverExchange& exchange, void* out, U32 outSize) {
    const auto form = data_.ConsumeIntegralInRange<std::size_t>(0, std::size(kMeaningfulTexts));
    if (form < std::size(kMeaningfulTexts)) {
        exchange.text.assign(kMeaningfulTexts[form], std::strlen(kMeaningfulTexts[form]) + 1);
    } else {
        const auto length = data_.ConsumeIntegralInRange<U32>(0, SK_SERIAL_TEXT_SIZE);
        exchange.text = data_.ConsumeBytesAsString(length);
        if (exchange.text.size() < SK_SERIAL_TEXT_SIZE) exchange.text.push_back('\0');
    }
    if (out != nullptr) std::memcpy(out, exchange.text.data(), std::min<std::size_t>(outSize, exchange.text.size()));
}

// Mostly the number of bytes written; sometimes none at all, or a number
// that has nothing to do with them.
void FuzzDriver::ReportLength(DriverExchange& exchange, U32* outLength, U32 written) {
    if (outLength == nullptr) return;
    switch (data_.ConsumeIntegralInRange<int>(0, 7)) {
    case 1: return;  // succeeds without writing the length
    case 2: exchange.reportedLength = written + 1; break;
    case 3: exchange.reportedLength = written == 0 ? 0 : written - 1; break;
    case 4: exchange.reportedLength = data_.ConsumeIntegral<U32>(); break;
    default: exchange.reportedLength = written; break;
    }
    exchange.wroteLength = true;
    *outLength = exchange.reportedLength;
}

}  // namespace fuzzing
