// Stand-in for the PoKeys feedback console (to be replaced): it only keeps the configured mode and port.
#pragma once

class PoKeys {
public:
    // Kept for the console's later initialisation and polling; cannot fail.
    static void SetMode(int mode, int port);
    // Reads the console once per real-time tick; no console is driven yet.
    static void Poll() {}

    static int configured_mode();
    static int configured_port();
};
