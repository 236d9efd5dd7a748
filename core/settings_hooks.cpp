// The settings reader's hooks.
#include "core/settings_hooks.h"

settings_hooks &registered_settings_hooks() {
    static settings_hooks hooks;
    return hooks;
}

void notify_season_day(int day_of_year) {
    if (auto const season_day = registered_settings_hooks().season_day) {
        season_day(day_of_year);
    }
}

void notify_feedback_mode(int mode, int port) {
    if (auto const feedback_mode = registered_settings_hooks().feedback_mode) {
        feedback_mode(mode, port);
    }
}

void notify_extra_window() {
    if (auto const extra_window = registered_settings_hooks().extra_window) {
        extra_window();
    }
}
