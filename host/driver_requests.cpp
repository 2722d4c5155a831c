#include "driver_requests.h"

#include "driver_exchange.h"
#include "simserial.h"
#include "simserial_client.h"

namespace {

DriverExchange ExchangeOf(std::size_t index, const simserial::LoggedRequest& request) {
    DriverExchange exchange;
    exchange.resource = request.resource;
    exchange.code = request.code;
    exchange.attribute = request.AttributeName();
    if (request.code == kSetU32Code && request.input && request.input->size() >= kNameFieldSize + 4)
        exchange.setValue = U32FromLittleEndian(request.input->data() + kNameFieldSize);
    exchange.succeeded = request.succeeded;
    SimSerialLogAnswer answer{};
    if (SimSerial_GetLogAnswer(static_cast<std::uint32_t>(index), &answer) != 0) {
        exchange.output.assign(answer.output, answer.output + answer.outputSize);
        if (answer.hadLength != 0) exchange.length = answer.length;
    }
    return exchange;
}

}  // namespace

std::size_t DriverRequestCount(std::size_t known) {
    SimSerialLogEntry entry{};
    while (SimSerial_GetLogEntry(static_cast<std::uint32_t>(known), &entry) != 0) ++known;
    return known;
}

std::vector<DriverExchange> DriverExchanges(std::size_t from) {
    std::vector<DriverExchange> exchanges;
    const std::vector<simserial::LoggedRequest> log = simserial::Log(static_cast<std::uint32_t>(from));
    for (std::size_t i = 0; i < log.size(); ++i) exchanges.push_back(ExchangeOf(from + i, log[i]));
    return exchanges;
}

std::vector<TraceEntry> DriverRequestEntries() {
    std::vector<TraceEntry> entries;
    const std::vector<DriverExchange> exchanges = DriverExchanges(0);
    for (std::size_t i = 0; i < exchanges.size(); ++i) entries.push_back(DescribeExchange(i + 1, exchanges[i]));
    return entries;
}
