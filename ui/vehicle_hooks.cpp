// The panels' hook into the vehicles: their subtitle lines reach the subtitle list.
#include "ui/vehicle_hooks.h"

#include "ui/subtitle_list.h"
#include "vehicle/vehicle_hooks.h"

namespace {

void add_to_subtitles(std::string const &text, float start, float end, int kind)
{
    global_subtitles().add_line(text, start, end, kind);
}

} // namespace

void register_ui_vehicle_hooks() { registered_vehicle_hooks().show_subtitle = &add_to_subtitles; }
