// The debug panel: what it inspects, the rebuild of its sections and the window with its controls.
#include "ui/debug_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include <glm/vec3.hpp>
#include <imgui.h>

#include "application/application.h"
#include "application/ui_layer.h"
#include "audio/openal_renderer.h"
#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_ids.h"
#include "core/settings.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "input/uart_link.h"
#include "physics/vehicle_physics.h"
#include "scene/world_region.h"
#include "simulation/scenario_clock.h"
#include "simulation/scene_environment.h"
#include "ui/debug_control_labels.h"
#include "ui/debug_world_sections.h"
#include "ui/traction_debug.h"
#include "vehicle/dynamic_object.h"

namespace {

// Picks the vehicle to inspect, refills the text lines of the sections and draws them under
// collapsible headers together with their controls. Updating and drawing are separate passes that
// meet in the panel's line vectors, so the window shows what the last update gathered, and both
// passes return at once while the panel is closed. Controls for weather, date and consist repair
// post commands to the simulation, whereas display, sound and serial port controls write straight
// into the shared settings or status. Values chosen while drawing, such as the event search text,
// shape the lines at the next update.
constexpr float inspect_radius = 20.f; // metres around a free camera
// The lower limits of fog and drawing range must stay above zero, because their sliders run over
// the logarithm of the distance.
constexpr double fog_min = 10.0;
constexpr double fog_max = 50000.0;
constexpr double draw_range_min = 100.0;
constexpr double draw_range_max = 50000.0;
// The last minute of a day, 23 * 60 + 59.
constexpr int last_minute = 1439;

char const *translated(char const *text) { return global_translation_table().lookup_cstr(text); }
std::string const &translated(std::string const &text) { return global_translation_table().lookup(text); }

// Sends a change of the simulated world as a command instead of writing the state here. The action
// is always a press; the payload is optional text, such as a vehicle name.
void post_to_simulation(command_id command, double param1, double param2, std::string_view payload = {}) {
    glm::vec3 location{0.f}; // the bus puts the camera position here
    global_command_bus().post(command, param1, param2, command_action::press, 0, location, payload);
}

void draw_lines(std::vector<text_line> const &lines) {
    for (auto const &line : lines) {
        ui_panel::draw_line(line);
    }
}

void caption(char const *text) { ui_panel::draw_line({translated(text), global_settings().uitextcolor}); }

// A section shown only with lines; true while it is open.
bool plain_section(char const *header, std::vector<text_line> const &lines) {
    // The empty test comes first, so a section without lines does not even show its header.
    // Callers use the result to draw extra controls only beneath an open section.
    if (lines.empty() || !ImGui::CollapsingHeader(translated(header))) {
        return false;
    }
    draw_lines(lines);
    return true;
}

// The slider's name stands in its bar (ImGui takes it as the format) and the value text beside it;
// the name alone is the identity, so the moving value text keeps a drag going.
std::string slider_label(std::string const &value_text, char const *name) { return value_text + "###" + name; }

// The value is both input and output: it places the handle and receives the user's choice. The
// result is true only in a frame where the user changed it.
bool slider_float(char const *name, std::string const &value_text, float &value, double min, double max) {
    return ImGui::SliderFloat(slider_label(value_text, name).c_str(), &value, static_cast<float>(min),
                              static_cast<float>(max), global_translation_table().lookup_format(name));
}

bool slider_int(char const *name, std::string const &value_text, int &value, int min, int max) {
    return ImGui::SliderInt(slider_label(value_text, name).c_str(), &value, min, max,
                            global_translation_table().lookup_format(name));
}

// A slider written straight into a setting; ctrl+click entry accepts any number, so it is clamped.
void setting_slider(char const *name, std::string const &value_text, float &setting, float min, float max) {
    // The slider works on a copy, so an unclamped typed number never reaches the setting.
    float value = setting;
    if (slider_float(name, value_text, value, min, max)) {
        setting = std::clamp(value, min, max);
    }
}

std::string percent_text(float volume) { return to_string_int(saturated_int(std::round(volume * 100.0))) + "%"; }

// A volume slider; true when the value changed.
bool volume_slider(char const *name, float &setting, float max) {
    // Compares the stored value rather than trusting the slider's own report: typing 5 at a
    // setting already at its maximum of 1 is clamped back to 1 and counts as no change.
    float const before = setting;
    setting_slider(name, percent_text(setting), setting, 0.f, max);
    return setting != before;
}

int minute_of_day() { return scenario_clock::hour * 60 + scenario_clock::minute; }

// Inverse of minute_of_day(): 14:30 is minute 870, and 870 / 60 and 870 % 60 give back 14 and 30.
std::string clock_text(int minutes) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
    return text;
}

// An index outside the list selects nothing.
void combo(char const *label, std::vector<char const *> const &names, int &selected) {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. With -1 the closed box is blank and no entry is highlighted.
    bool const inside = selected >= 0 && static_cast<std::size_t>(selected) < names.size();
    // ImGui wants EndCombo() only after a BeginCombo() that returned true, hence the early return
    // for a closed list.
    if (!ImGui::BeginCombo(translated(label), inside ? names[static_cast<std::size_t>(selected)] : "")) {
        return;
    }
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (ImGui::Selectable(names[index], inside && static_cast<std::size_t>(selected) == index)) {
            selected = static_cast<int>(index);
        }
    }
    ImGui::EndCombo();
}

} // namespace

// The network role is held as a callable and asked while drawing, not fixed at construction.
debug_panel::debug_panel(std::string name, bool is_open)
    : ui_panel(std::move(name), is_open), is_network_client([] { return global_application().is_network_client(); }) {}

debug_panel::~debug_panel() = default;

// Starts from the player's cab and its vehicle. A free camera replaces the vehicle with the
// camera's owner or, failing that, the nearest one within the radius, which may be none; the cab
// entry still refers to the player's cab. Vehicle and physics can therefore be null, and users of
// the result must test them.
void debug_panel::inspect() {
    auto const &settings = global_settings();
    inspected_ = {};
    inspected_.cab = simulation::player_cab;
    inspected_.vehicle = inspected_.cab != nullptr ? inspected_.cab->Vehicle() : nullptr;
    if (free_fly) {
        inspected_.vehicle = settings.camera.owner;
        if (inspected_.vehicle == nullptr && simulation::region != nullptr) {
            inspected_.vehicle =
                simulation::region->nearest_vehicle(settings.camera.position, inspect_radius, false, false).vehicle;
        }
    }
    inspected_.physics = inspected_.vehicle != nullptr ? inspected_.vehicle->Physics.get() : nullptr;
}

void debug_panel::update() {
    if (!is_open) {
        return;
    }
    // Must run before the sections are filled: the vehicle lines and the event queue filter both
    // use its result.
    inspect();
    auto const &settings = global_settings();
    text_lines.clear();
    text_lines.push_back({"Version " + settings.version_text, settings.uitextcolor});

    vehicle_sections_.update(inspected_, vehicle_lines);
    // Emptied on each update, so that the sections are filled afresh.
    for (auto *lines : {&scenario_lines, &event_queue_lines, &power_grid_lines, &camera_lines, &renderer_lines,
                        &uart_lines}) {
        lines->clear();
    }
    debug_sections::add_scenario_lines(scenario_lines);
    debug_sections::add_event_queue_lines(event_queue_lines,
                                          {event_search.data(), by_this_vehicle_only, inspected_.vehicle});
    debug_sections::add_power_grid_lines(power_grid_lines);
    debug_sections::add_camera_lines(camera_lines);
    debug_sections::add_renderer_lines(renderer_lines);
    debug_sections::add_uart_lines(uart_lines);
}

void debug_panel::draw() {
    if (!is_open) {
        return;
    }
    // pushed before the window begins, so that its title takes it too
    bool const mono = ui_layer::gui_font_mono != nullptr;
    if (mono) {
        ImGui::PushFont(ui_layer::gui_font_mono);
    }
    ui_panel::draw();
    if (mono) {
        ImGui::PopFont();
    }
}

void debug_panel::draw_contents() {
    ui_panel::draw_contents();
    ImGui::Separator();
    draw_vehicle_sections();
    draw_scenario();
    draw_event_queue();
    draw_power_grid();
    plain_section("Camera", camera_lines);
    plain_section("Gfx Renderer", renderer_lines);
    draw_settings();
    draw_uart();
    ImGui::Separator();
    // Drawn last, so a change here affects the repair button, time controls and sky sliders above
    // from the next frame on.
    ImGui::Checkbox(translated("Debug Mode"), &debug_mode);
}

void debug_panel::draw_vehicle_sections() {
    if (plain_section("Vehicle", vehicle_lines.vehicle)) {
        draw_repair_button();
    }
    plain_section("Vehicle Engine", vehicle_lines.engine);
    plain_section("Vehicle AI", vehicle_lines.ai);
    plain_section("Vehicle Scan Table", vehicle_lines.scan_table);
}

void debug_panel::draw_repair_button() {
    auto const *physics = inspected_.physics;
    // the two words "resetconsist" clears
    if (!debug_mode || inspected_.vehicle == nullptr || physics == nullptr ||
        (physics->Damage == 0 && physics->DamageFlags == 0)) {
        return;
    }
    if (ImGui::Button(translated("Stop and repair consist"))) {
        post_to_simulation(commands::resetconsist, 0.0, 0.0, inspected_.vehicle->Name);
    }
}

void debug_panel::draw_scenario() {
    if (!plain_section("Scenario", scenario_lines)) {
        return;
    }
    // An empty std::function throws when called, so it is tested first; an unset one counts as not
    // being a client.
    if (is_network_client && is_network_client()) {
        return; // the world is the server's
    }
    draw_weather_and_date_controls();
    if (debug_mode) {
        draw_debug_time_controls();
    }
}

void debug_panel::draw_weather_and_date_controls() {
    auto &settings = global_settings();
    // A logarithmic scale gives short distances as much of the bar as long ones: halfway between
    // 10 and 50000 lies about 707 m, not 25005 m. Clamping places the handle only, while the text
    // beside it shows the fog distance actually set.
    float fog = static_cast<float>(std::log(std::clamp<double>(settings.fog_end, fog_min, fog_max)));
    if (slider_float("Fog distance", to_string_fixed(settings.fog_end, 0) + " m", fog, std::log(fog_min),
                     std::log(fog_max))) {
        // The handle position is turned back into metres and clamped, as rounding or typed input
        // can overshoot the ends. The command carries fog and cloud cover together, so the current
        // cloud cover goes along unchanged.
        post_to_simulation(commands::setweather, std::clamp(std::exp(static_cast<double>(fog)), fog_min, fog_max),
                           settings.overcast);
    }
    // The slider moves a copy; the setting itself is left for the command to change.
    float overcast = settings.overcast;
    auto const overcast_label = to_string_fixed(overcast, 2) + " (" +
                                translated(debug_labels::overcast_text(overcast, settings.season)) + ")";
    if (slider_float("Cloud cover", overcast_label, overcast, 0.0, 2.0)) {
        post_to_simulation(commands::setweather, settings.fog_end, std::clamp(static_cast<double>(overcast), 0.0, 2.0));
    }
    // the scenario clock's day, which "setdatetime" changes
    float day = static_cast<float>(scenario_clock::day_of_year);
    auto const day_label = to_string_fixed(day, 0) + " (" +
                           debug_labels::date_text(scenario_clock::year, scenario_clock::day_of_year) + ")";
    if (slider_float("Day of year", day_label, day, 0.0, 364.0)) {
        // Day and minute travel in one command, so the present time of day is sent along to keep
        // it.
        post_to_simulation(commands::setdatetime, std::clamp(static_cast<double>(day), 0.0, 365.0), minute_of_day());
    }
    ImGui::Checkbox(translated("Update Item Materials"), &settings.update_item_materials);
}

void debug_panel::draw_debug_time_controls() {
    auto &settings = global_settings();
    // The override is applied only in the frame where the box is toggled, not on every draw.
    if (ImGui::Checkbox(translated("Force Daylight"), &settings.force_daylight)) {
        global_environment().apply_daylight_override();
    }
    caption("CAUTION: time change will affect simulation state");
    int minutes = minute_of_day();
    auto const time_label = clock_text(minutes) + " (" + translated(debug_labels::period_text(settings.period)) + ")";
    if (slider_int("Time of day", time_label, minutes, 0, last_minute)) {
        post_to_simulation(commands::setdatetime, scenario_clock::day_of_year, std::clamp(minutes, 0, last_minute));
    }
    // A factor outside the table, say 10, puts the handle at step 1 while the text still reads "x
    // 10". The setting keeps that factor as long as the slider is not moved.
    int step = debug_labels::time_speed_step(settings.time_speed);
    if (slider_int("Time acceleration", "x " + to_string_fixed(settings.time_speed, 0), step, 1, 4)) {
        settings.time_speed = debug_labels::time_speed_factor(step);
    }
    caption("CAUTION: drawing range change can affect FPS badly");
    // Logarithmic like the fog slider: the middle of the bar is about 2236 m. The result goes
    // straight into the setting, without a command.
    float range =
        static_cast<float>(std::log(std::clamp<double>(settings.basedrawrange, draw_range_min, draw_range_max)));
    if (slider_float("Base drawing range", to_string_fixed(settings.basedrawrange, 0) + " m", range,
                     std::log(draw_range_min), std::log(draw_range_max))) {
        settings.basedrawrange =
            static_cast<float>(std::clamp(std::exp(static_cast<double>(range)), draw_range_min, draw_range_max));
    }
}

void debug_panel::draw_event_queue() {
    // The header is drawn even when there are no lines. Otherwise a search without matches would
    // hide the very field needed to change it.
    if (!ImGui::CollapsingHeader(translated("Scenario Event Queue"))) {
        return;
    }
    // A width of -1 stretches the field to the right edge; the pop afterwards keeps this from
    // affecting later widgets.
    ImGui::PushItemWidth(-1.f);
    ImGui::InputTextWithHint("##event search", translated("Search event queue"), event_search.data(),
                             event_search.size());
    ImGui::PopItemWidth();
    draw_lines(event_queue_lines);
    ImGui::Checkbox(translated("By This Vehicle Only"), &by_this_vehicle_only);
}

void debug_panel::draw_power_grid() {
    if (plain_section("Power Grid", power_grid_lines)) {
        ImGui::Checkbox(translated("Debug Traction"), &ui::debug_traction);
    }
}

void debug_panel::draw_settings() {
    if (!ImGui::CollapsingHeader(translated("Settings"))) {
        return;
    }
    draw_graphics_settings();
    draw_sound_settings();
}

void debug_panel::draw_graphics_settings() {
    auto &settings = global_settings();
    auto &translations = global_translation_table();
    caption("Graphics");
    // Local copies take the slider's value, so typed numbers are clamped before they are stored.
    int fidelity = settings.gfx_reflections_fidelity;
    if (slider_int("Reflection fidelity", to_string_int(fidelity), fidelity, 0, 2)) {
        settings.gfx_reflections_fidelity = std::clamp(fidelity, 0, 2);
    }
    int ranks = settings.gfx_shadow_rank_cutoff;
    if (slider_int("Shadow ranks", to_string_int(ranks), ranks, 1, 3)) {
        settings.gfx_shadow_rank_cutoff = std::clamp(ranks, 1, 3);
    }
    // Equal minimum and maximum tell ImGui to apply no limits, so the three bloom values are free.
    // The "###" hides the label, and the name appears in the format text instead.
    ImGui::DragFloat("###Bloom threshold", &settings.gfx_bloom_threshold, 0.1f, 0.f, 0.f,
                     translations.lookup_format("Bloom threshold = %.3f"));
    ImGui::DragFloat("###Bloom knee", &settings.gfx_bloom_knee, 0.01f, 0.f, 0.f,
                     translations.lookup_format("Bloom knee = %.3f"));
    ImGui::DragFloat("###Bloom mix", &settings.gfx_bloom_mix, 0.01f, 0.f, 0.f,
                     translations.lookup_format("Bloom mix = %.3f"));
    float angle = settings.gfx_shadow_angle_min;
    if (slider_float("Shadow angle cutoff", to_string_fixed(std::abs(angle), 2), angle, -1.0, -0.2)) {
        // Snaps to steps of 0.05, then clamps: -0.43 / 0.05 is -8.6, which rounds to -9 and gives
        // -0.45. The setting stays negative, though the text beside the slider shows it without
        // the sign.
        settings.gfx_shadow_angle_min = std::clamp(std::round(angle / 0.05f) * 0.05f, -1.f, -0.2f);
    }
    if (debug_mode) {
        setting_slider("Sky saturation", to_string_fixed(settings.sky_saturation, 2), settings.sky_saturation, 0.f,
                       3.f);
        setting_slider("Sky hue correction", to_string_fixed(settings.sky_hue_correction, 2),
                       settings.sky_hue_correction, 0.f, 1.f);
    }
}

void debug_panel::draw_sound_settings() {
    auto &settings = global_settings();
    caption("Sound");
    // the listener gain goes out on every update, so the main volume needs no flag
    volume_slider("Main audio volume", settings.sound_volume, 2.f);
    bool changed = volume_slider("Vehicle sounds", settings.sound_volume_vehicle, 1.f);
    // The slider call must stand left of the "||". With the operands swapped, an earlier change
    // would short-circuit it and the slider would vanish for that frame.
    changed = volume_slider("Positional sounds", settings.sound_volume_positional, 1.f) || changed;
    changed = volume_slider("Ambient sounds", settings.sound_volume_ambient, 1.f) || changed;
    // The flag is only ever raised here, so a frame without changes does not cancel an earlier
    // request.
    if (changed) {
        sound_volume_changed = true;
    }
}

void debug_panel::draw_uart() {
    if (!plain_section("UART", uart_lines)) {
        return;
    }
    auto &status = global_uart_status();
    // Holds pointers into the status object's strings, so it is rebuilt on each draw and must not
    // outlive a change to the port list.
    std::vector<char const *> ports;
    for (auto const &port : status.ports) {
        ports.push_back(port.c_str());
    }
    // The choice is written directly into the status. If the port list has become shorter than the
    // stored index, the box is blank and the index is left as it is.
    combo("Port", ports, status.selected_port);
    combo("Baud", {uart_link::baud_rates.begin(), uart_link::baud_rates.end()}, status.selected_baud);
    ImGui::Checkbox(translated("Enabled"), &status.enabled);
}
