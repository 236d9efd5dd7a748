// The editor stand-in: it returns to the mode below at once.
#include "editor/editor_mode.h"

#include "application/application.h"

bool editor_mode::update() {
    global_application().leave_mode();
    return true;
}
