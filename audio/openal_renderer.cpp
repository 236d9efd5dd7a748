// The audio device stand-in: there is no device to open in this build yet.
#include "audio/openal_renderer.h"

#include "core/logs.h"

bool openal_renderer::init() {
    write_log("sound: no audio device in this build");
    return false;
}

openal_renderer &global_audio() {
    static openal_renderer device;
    return device;
}
