// The lines of the debug panel's world sections, read from the simulation's registries and the settings.
#include "ui/debug_world_sections.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/settings.h"
#include "core/timer.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "events/basic_event.h"
#include "events/event_registry.h"
#include "gfx/gfx_renderer.h"
#include "input/uart_link.h"
#include "simulation/registries.h"
#include "simulation/scene_environment.h"
#include "vehicle/dynamic_object.h"

namespace debug_sections {

namespace {

// Counts event lines only; with the heading the section reaches at most 30 lines.
constexpr std::size_t event_lines_max = 29;
// Shorter names are padded to this width and longer ones cut, so the figures start in the same
// column.
constexpr std::size_t power_name_width = 20;
// the simulation's update timers run over about 20 frames
constexpr double timer_frames = 20.0;
// Components are 8-bit values divided by 255, so 164 becomes about 0.64.
constexpr glm::vec4 tripped_colour{164.f / 255.f, 84.f / 255.f, 84.f / 255.f, 1.f};
constexpr glm::vec4 low_voltage_colour{164.f / 255.f, 132.f / 255.f, 84.f / 255.f, 1.f};

char const *translated(char const *text) { return global_translation_table().lookup_cstr(text); }

void add_line(std::vector<text_line> &lines, std::string text) {
    lines.push_back({std::move(text), global_settings().uitextcolor});
}

// This text is both shown and searched, so the panel's search also matches the activator's name
// and works on the converted UTF-8 form.
std::string event_name_text(basic_event const &event) {
    std::string text = event.name;
    if (event.activator != nullptr) {
        text += " (by: " + event.activator->Name + ")";
    }
    return win1250_to_utf8(text);
}

// An event with a sibling is joint at once. The last of a chain has none, so it is recognised by
// its name: the registry then finds a different event under it.
bool is_joint(basic_event const &event) {
    if (event.sibling != nullptr) {
        return true;
    }
    auto const *const head = simulation::event_registry.find_event(event.name);
    return head != nullptr && head != &event;
}

// Ignored and passive events are dropped before the user's own filters are looked at.
bool passes(basic_event const &event, std::string const &name_text, event_filter const &filter) {
    if (event.ignored || event.passive) {
        return false;
    }
    // The comparison is by pointer. With no inspected vehicle, the filter lets through just the
    // events that have no activator.
    if (filter.by_vehicle_only && event.activator != filter.vehicle) {
        return false;
    }
    return filter.search.empty() || name_text.find(filter.search) != std::string::npos;
}

// Right-aligned in six characters; a longer figure loses its leading characters.
std::string delay_text(double delay) {
    // The three spaces guarantee six characters even for "0.0"; without them the subtraction below
    // could wrap round. 12.5 gives "  12.5", while 12345.6 is cut to "2345.6".
    auto const text = "   " + to_string_fixed(delay, 1);
    return text.substr(text.size() - 6);
}

double output_voltage(TTractionPowerSource const &source) {
    return source.tripped() ? 0.0 : source.RatedVoltage - source.DrawnCurrent * source.InternalResistance;
}

// The time left until the trip period ends. The slow and fast trips have their own lengths: a slow
// time of 60 with the timer at 45 leaves 15. A timer past the end gives zero, not a negative
// figure.
double fuse_timeout(TTractionPowerSource const &source) {
    if (!source.tripped()) {
        return 0.0;
    }
    double const trip_time = source.SlowTripped ? source.SlowTripTime : source.FastTripTime;
    return std::max(trip_time - source.TripTimer, 0.0);
}

// The name is resized before conversion, while one byte is one character. Afterwards an accented
// letter takes several bytes, so resizing could split it and would misalign the column.
std::string power_source_name(std::string name) {
    if (name.empty()) {
        name = "(unnamed)";
    }
    name.resize(power_name_width, ' ');
    return win1250_to_utf8(name);
}

// Tripped is tested first because its zero voltage would also count as low. The low-voltage colour
// starts strictly below 80 percent: for 3300 rated, anything under 2640.
glm::vec4 power_source_colour(TTractionPowerSource const &source, double voltage) {
    if (source.tripped()) {
        return tripped_colour;
    }
    if (voltage < 0.8 * source.RatedVoltage) {
        return low_voltage_colour;
    }
    return global_settings().uitextcolor;
}

} // namespace

std::string compass_point(double angle, std::string_view table) {
    constexpr double pi = std::numbers::pi;
    // Adding an eighth of pi centres each cell on its direction, and dividing by a quarter of pi
    // counts in cells. An angle of pi/2 gives 2.5, plus 8, which wraps back to cell 2, "E " in
    // both tables.
    double const position = (angle + pi / 8.0) / (pi / 4.0) + 8.0;
    int cell = 0;
    // Converting a NaN or an infinity to int is undefined, so such angles keep cell 0.
    if (std::isfinite(position)) {
        // Using floor wraps negative angles and several turns alike: -pi/2 gives 6.5 and so cell
        // 6, "W ".
        double const wrapped = position - 8.0 * std::floor(position / 8.0);
        // The clamp covers rounding, as a tiny negative position can wrap to exactly 8, one past
        // the last cell.
        cell = std::clamp(static_cast<int>(wrapped), 0, 7);
    }
    return std::string(table.substr(static_cast<std::size_t>(cell) * 2, 2));
}

// Adds the timing line, then one entry holding light, wind and temperature on separate rows.
void add_scenario_lines(std::vector<text_line> &lines) {
    auto const &settings = global_settings();
    auto const &watches = stopwatch_table();
    // The stopwatch averages span about twenty frames, so dividing gives the cost of one: an
    // average of 50 shows as 2.50 msec.
    add_line(lines, "vehicles: " + to_string_fixed(watches[stopwatch::sim_dynamics].average / timer_frames, 2) +
                        " msec" + " update total: " +
                        to_string_fixed(watches[stopwatch::sim_total].average / timer_frames, 2) + " msec");

    auto const &wind = global_environment().wind;
    double const azimuth = wind.azimuth;
    std::string text = "Light level: " + to_string_fixed(settings.daylight.specular.a, 3) +
                       (settings.force_daylight ? "(*)" : "") + to_string_fixed(settings.light_level, 2);
    // The azimuth is kept in degrees and printed so, but compass_point expects radians.
    text += "\nWind: azimuth " + to_string_fixed(azimuth, 0) + " " +
            compass_point(azimuth * std::numbers::pi / 180.0, wind_compass) + ", " +
            to_string_fixed(glm::length(wind.vector), 1) + " m/s";
    text += "\nAir temperature: " + to_string_fixed(settings.scenario_weather_temperature, 1) + " deg C";
    add_line(lines, std::move(text));
}

void add_event_queue_lines(std::vector<text_line> &lines, event_filter const &filter) {
    // An index, not a reference, since adding lines may move the vector's storage. The list may
    // also hold earlier lines, so the heading need not be at 0.
    auto const header = lines.size();
    add_line(lines, translated("Delay:   Event:"));
    double const now = timer_simulation_total();
    std::size_t added = 0;
    // read-only walk; it goes on over the events it passes over
    for (auto const *event = simulation::event_registry.queue_head; event != nullptr && added < event_lines_max;
         event = event->queue_next) {
        auto const name_text = event_name_text(*event);
        if (!passes(*event, name_text, filter)) {
            continue;
        }
        // An event whose launch time has passed but which is still queued shows 0.0.
        auto line = delay_text(std::max(event->launch_time - now, 0.0)) + "   " + name_text;
        if (is_joint(*event)) {
            line += " (joint event)";
        }
        add_line(lines, std::move(line));
        ++added;
    }
    if (added == 0) {
        // The heading is replaced when nothing was listed. A queue holding only filtered, ignored
        // or passive events says "no matching", not "no queued".
        lines[header].text = translated(simulation::event_registry.queue_head != nullptr ? "(no matching events)"
                                                                                         : "(no queued events)");
    }
}

void add_power_grid_lines(std::vector<text_line> &lines) {
    auto const header = lines.size();
    add_line(lines, translated("Name:               Output: Current: Timeout:"));
    bool added = false;
    for (auto const &source : simulation::power_source_registry) {
        // Empty slots, sections and regenerative sources are not listed; if nothing else exists,
        // the heading turns into "(no power stations)".
        if (source == nullptr || source->IsSection || source->Regenerative) {
            continue;
        }
        // Computed once so that the printed figure and the line's colour agree.
        double const voltage = output_voltage(*source);
        auto text = power_source_name(source->name) + " " + to_string_fixed_width(voltage, 0, 5) + " " +
                    to_string_fixed_width(source->DrawnCurrent, 1, 8) + " " +
                    to_string_fixed_width(fuse_timeout(*source), 1, 8);
        if (source->TripCount != 0) {
            text += " (x" + to_string_int(source->TripCount) + ")";
        }
        lines.push_back({std::move(text), power_source_colour(*source, voltage)});
        added = true;
    }
    if (!added) {
        lines[header].text = translated("(no power stations)");
    }
}

void add_camera_lines(std::vector<text_line> &lines) {
    auto const &camera = global_settings().camera;
    add_line(lines, "Position: [" + to_string_fixed(camera.position.x, 2) + ", " +
                        to_string_fixed(camera.position.y, 2) + ", " + to_string_fixed(camera.position.z, 2) + "]");
    // A yaw of 0 looks south, hence 180 degrees and a camera table that starts with S. A yaw of
    // pi/2 gives 90 and "E ". The number is not wrapped, so a yaw of 3*pi/2 prints -90 beside "W
    // ".
    add_line(lines, "Azimuth: " + to_string_fixed(180.0 - camera.yaw * 180.0 / std::numbers::pi, 0) + " " +
                        compass_point(camera.yaw, camera_compass));
}

void add_renderer_lines(std::vector<text_line> &lines) {
    auto const &settings = global_settings();
    auto const &renderer = global_renderer();
    // Before a renderer exists the rate is reported as 0.
    double const fps = renderer != nullptr ? renderer->Current_Fps() : 0.0;
    // Zooming in narrows the shown field of view: 45 at a view scale of 1.5 reads 30.0.
    std::string text = "FoV: " + to_string_fixed(settings.fieldofview / settings.view_scale, 1) +
                       ", Draw range: " + to_string_fixed(settings.draw_range_factor * settings.basedrawrange, 0) +
                       "m" + ", FPS: " + to_string_int(saturated_int(std::round(fps)));
    if (settings.vsync) {
        text += " (vsync on)";
    }
    // -1, the default, is no slow motion
    if (settings.slowmotion > 0) {
        text += " (slowmotion " + to_string_int(settings.slowmotion) + ")";
    }
    add_line(lines, std::move(text));

    // The "default" renderer name takes precedence; the simple flag only matters for the others.
    std::string const mode = settings.gfxrenderer == "default" ? "Shaders"
                             : settings.simple_renderer         ? "Legacy Simple"
                                                                : "Legacy";
    // The string was moved from above, so it is assigned afresh here before anything is appended.
    text = "Rendering mode: " + mode + (settings.usevbo ? ", VBO" : ", Display Lists") + " ";
    if (!settings.last_gl_error.empty()) {
        text += "Last openGL error: " + settings.last_gl_error;
    }
    add_line(lines, std::move(text));
}

void add_uart_lines(std::vector<text_line> &lines) {
    auto const &status = global_uart_status();
    add_line(lines, "Port: " + status.port_name);
    add_line(lines, "Baud: " + to_string_uint(status.baud));
    // Synchronisation is mentioned only for a live connection.
    add_line(lines, status.connected ? std::string("CONNECTED, ") + (status.synced ? "SYNCED" : "NOT SYNCED")
                                     : std::string("* NOT CONNECTED *"));
    add_line(lines, "Packets sent: " + to_string_uint(status.packets_sent) +
                        " Packets received: " + to_string_uint(status.packets_received));
}

} // namespace debug_sections
