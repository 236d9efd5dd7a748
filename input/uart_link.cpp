// The serial cab desk stand-in: says once that the desk is not driven yet.
#include "input/uart_link.h"

#include "core/logs.h"
#include "core/settings.h"

uart_link::uart_link()
{
    write_log_str("uart: the serial cab desk on \"" + global_settings().uart.port + "\" is not driven by this build",
                  log_types::generic);
}
