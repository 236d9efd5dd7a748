// Stand-in until the hardware-links issue: the serial cab desk link, created when "uart" is on;
// it opens no port and exchanges nothing.
#pragma once

class uart_link {
public:
    uart_link();

    // The desk's bindings; the stand-in has none to read.
    bool load_bindings() { return true; }
    // One exchange with the desk, at most once per configured interval.
    void exchange() {}
};
