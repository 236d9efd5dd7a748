// The process console: standard output on Linux, with the log's bright green echo.
#pragma once

#include <string>
#include <string_view>

// Windows needs a console allocated for a GUI program; on Linux standard output is there already.
void platform_open_console();

// Writes one line (a line break is added) to standard output, bright green when it is a terminal.
void platform_console_write_green(std::string_view line);

// The bytes platform_console_write_green sends: control bytes other than tab become '?',
// so that data cannot drive the terminal; the colour sequences only when coloured.
std::string platform_console_format(std::string_view line, bool coloured);
