// Head tracking: six joystick axes become the head offset and rotation in the settings.
#pragma once

class joystick_source;

class headtrack_input {
public:
    explicit headtrack_input(joystick_source &joysticks);
    headtrack_input();

    // Reads the bound tracker, or resets the outputs and looks for one with the configured name.
    void poll();

    int joystick = -1; // none bound

private:
    void read_bound();
    void find_tracker();

    joystick_source &joysticks_;
};
