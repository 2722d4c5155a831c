/*
 * Converts the simulated driver's logged requests into the DriverExchange form used for output.
 * Exchanges fetches the log from a given position and maps each request through ExchangeOf;
 * Entries takes the whole log that way and has every exchange described with its number.
 */
#include "simulator_log.h"

#include "driver_exchange.h"
#include "simserial_client.h"

namespace {

DriverExchange ExchangeOf(const simserial::LoggedRequest& request) {
    DriverExchange exchange;
    exchange.resource = request.resource;
    exchange.code = request.code;
    exchange.attribute = request.AttributeName();
    // The value is decoded only from a set request whose input holds a full record; with a missing
    // or shorter input setValue stays as constructed, and nothing is read past the end.
    if (request.code == SK_SERIAL_REQUEST_SET_U32 && request.input &&
        request.input->size() >= SK_SERIAL_SET_RECORD_SIZE)
        exchange.setValue = SkGetLittleEndianU32(request.input->data() + SK_SERIAL_SET_RECORD_VALUE_OFFSET);
    exchange.succeeded = request.succeeded;
    exchange.output = request.output;
    exchange.length = request.length;
    return exchange;
}

}  // namespace

std::size_t simulator_log::RequestCount(std::size_t known) {
    return simserial::LogSize(static_cast<std::uint32_t>(known));
}

std::vector<DriverExchange> simulator_log::Exchanges(std::size_t from) {
    std::vector<DriverExchange> exchanges;
    // `from` counts the requests to skip: 2 starts with the third one.
    const std::vector<simserial::LoggedRequest> log = simserial::Log(static_cast<std::uint32_t>(from));
    for (const simserial::LoggedRequest& request : log) exchanges.push_back(ExchangeOf(request));
    return exchanges;
}

std::vector<TraceEntry> simulator_log::Entries() {
    std::vector<TraceEntry> entries;
    const std::vector<DriverExchange> exchanges = Exchanges(0);
    // Numbers start at 1, so index 0 is described as request 1.
    for (std::size_t i = 0; i < exchanges.size(); ++i) entries.push_back(DescribeExchange(i + 1, exchanges[i]));
    return entries;
}
