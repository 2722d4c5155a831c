#include "simulator_log.h"

#include "driver_exchange.h"
#include "simserial_client.h"

namespace {

DriverExchange ExchangeOf(const simserial::LoggedRequest& request) {
    DriverExchange exchange;
    exchange.resource = request.resource;
    exchange.code = request.code;
    exchange.attribute = request.AttributeName();
    exchange.setValue = request.SetValue();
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
    const std::vector<simserial::LoggedRequest> log = simserial::Log(static_cast<std::uint32_t>(from));
    for (const simserial::LoggedRequest& request : log) exchanges.push_back(ExchangeOf(request));
    return exchanges;
}

std::vector<TraceEntry> simulator_log::Entries() {
    std::vector<TraceEntry> entries;
    const std::vector<DriverExchange> exchanges = Exchanges(0);
    for (std::size_t i = 0; i < exchanges.size(); ++i) entries.push_back(DescribeExchange(i + 1, exchanges[i]));
    return entries;
}
