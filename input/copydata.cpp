// Stand-in name messages: forwarded to the sink that is set, if any.
#include "input/copydata.h"

#include <utility>

namespace {
copydata_name_sink &current_sink()
{
    static copydata_name_sink sink;
    return sink;
}
} // namespace

void copydata_send_name(std::string const &name, int type)
{
    if (auto const &sink = current_sink()) {
        sink(name, type);
    }
}

void copydata_set_sink(copydata_name_sink sink) { current_sink() = std::move(sink); }
