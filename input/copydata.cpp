// Stand-in name, event and value messages: forwarded to the sink that is set, if any.
#include "input/copydata.h"

#include <utility>

namespace {
copydata_name_sink &current_sink()
{
    static copydata_name_sink sink;
    return sink;
}

copydata_value_sink &current_value_sink()
{
    static copydata_value_sink sink;
    return sink;
}

constexpr int event_message_type = 2;
} // namespace

void copydata_send_name(std::string const &name, int type)
{
    if (auto const &sink = current_sink()) {
        sink(name, type);
    }
}

void copydata_send_event(std::string const &event_name, std::string const &vehicle_name)
{
    copydata_send_name(event_name + '%' + vehicle_name, event_message_type);
}

void copydata_set_sink(copydata_name_sink sink) { current_sink() = std::move(sink); }

void copydata_send_value(int type, int payload_kind, double value)
{
    if (auto const &sink = current_value_sink()) {
        sink(type, payload_kind, value);
    }
}

void copydata_set_value_sink(copydata_value_sink sink) { current_value_sink() = std::move(sink); }
