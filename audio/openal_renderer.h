// Stand-in until the audio issue: the audio device, which has no device to open yet.
#pragma once

class openal_renderer {
public:
    // Logs "sound: no audio device in this build"; false, so start-up switches sound off.
    bool init();
    void update(double delta) {}
};

// The single audio device.
openal_renderer &global_audio();
