// The speed-table and station log lines of the driver: written only under "debuglog" bit value 8.
#pragma once

#include <string>

bool speed_table_log_enabled();
// Writes the line as it is (never as a format), with log type 1, when enabled.
void speed_table_log(std::string const &text);
