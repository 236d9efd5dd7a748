// The PoKeys feedback console's configured mode and port.
#include "input/pokeys.h"

namespace {

struct pokeys_mode {
    int mode = 0;
    int port = 0;
};

pokeys_mode &stored_mode() {
    static pokeys_mode mode;
    return mode;
}

} // namespace

void PoKeys::SetMode(int mode, int port) {
    stored_mode() = {mode, port};
}

int PoKeys::configured_mode() {
    return stored_mode().mode;
}

int PoKeys::configured_port() {
    return stored_mode().port;
}
