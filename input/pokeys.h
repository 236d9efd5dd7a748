// Stand-in for the PoKeys feedback console (to be replaced): it only keeps the configured mode and port.
#pragma once

class PoKeys {
public:
    // Kept for the console's later initialisation and polling; cannot fail.
    static void SetMode(int mode, int port);

    static int configured_mode();
    static int configured_port();
};
