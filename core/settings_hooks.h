// settings_hooks: what a read setting sets outside the settings object, handed to the reader at start-up.
#pragma once

// Each subsystem fills its own member at start-up; an empty member does nothing.
struct settings_hooks {
    // The day of the year from "movelight", and today's before a settings file is read:
    // the environment names the season and the weather from it.
    void (*season_day)(int day_of_year) = nullptr;
    // "feedbackmode" and "feedbackport" after every parse, for the feedback console.
    void (*feedback_mode)(int mode, int port) = nullptr;
    // An "extraviewport" entry for a window other than "MAIN": the GL layer's vertex array
    // objects cannot be shared between the contexts of several windows.
    void (*extra_window)() = nullptr;
};

settings_hooks &registered_settings_hooks();

// Each runs its hook when one is registered.
void notify_season_day(int day_of_year);
void notify_feedback_mode(int mode, int port);
void notify_extra_window();
