// Stand-in until the input issue: head tracking that reads no joystick yet.
#pragma once

class headtrack_input {
public:
    void poll() {}

    int joystick = -1; // none chosen
};
