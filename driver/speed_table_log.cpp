// The speed-table and station log lines of the driver, under "debuglog" bit value 8.
#include "driver/speed_table_log.h"

#include "core/logs.h"
#include "core/settings.h"

bool speed_table_log_enabled() { return (global_settings().debuglog & 8) != 0; }

void speed_table_log(std::string const &text)
{
    if (speed_table_log_enabled()) {
        write_log_str(text, log_types::generic);
    }
}
