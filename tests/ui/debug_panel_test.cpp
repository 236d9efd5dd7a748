// The debug panel: what it inspects, its frame and section order, and its controls over the loaded demo world.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "audio/openal_renderer.h"
#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_ids.h"
#include "core/settings.h"
#include "events/event_registry.h"
#include "gfx/null_renderer.h"
#include "input/uart_link.h"
#include "physics/vehicle_physics.h"
#include "scene/panel_hooks.h"
#include "scene/world_region.h"
#include "simulation/scenario_clock.h"
#include "simulation/scene_environment.h"
#include "simulation/state_controller.h"
#include "simulation/vehicle_registry.h"
#include "simulation/world_teardown.h"
#include "tests/core/test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/plain_event.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/debug_panel.h"
#include "ui/traction_debug.h"
#include "vehicle/dynamic_object.h"

namespace {

// Globals the panel reads or its controls write, back to their defaults.
void reset_panel_globals() {
    // The settings object is replaced as a whole, so whatever an earlier case changed is gone,
    // fields not named here included.
    global_settings() = sim_settings{};
    simulation::player_cab = nullptr;
    free_fly = false;
    debug_mode = false;
    ui::debug_traction = false;
    sound_volume_changed = false;
    global_uart_status() = uart_link_status{};
}

// Fixture for the panel without a loaded world. Cases call update to gather the lines and then
// draw the contents into the probe; the two are separate, so lines may be altered in between. The
// globals are reset both before and after, so a case neither inherits nor leaves state.
class debug_frame : public ::testing::Test {
protected:
    void SetUp() override {
        reset_panel_globals();
        // The panel hides its scenario controls from a network client, so the answer is fixed to
        // no unless a case replaces it.
        panel.is_network_client = [] { return false; };
    }
    void TearDown() override {
        // The region is owned through a raw global pointer. Deleting null does nothing, so cases
        // that never made one need no check; clearing it keeps the next case from using a freed
        // region.
        delete simulation::region;
        simulation::region = nullptr;
        reset_panel_globals();
    }

    // The caller owns the vehicle and must keep it alive while the panel inspects it.
    std::unique_ptr<TDynamicObject> vehicle(std::string const &name) {
        auto made = std::make_unique<TDynamicObject>();
        made->Name = name;
        made->Physics = std::make_unique<TVehiclePhysics>(0.0, "type", name, 1);
        return made;
    }
    std::string captured() {
        // Draws the lines as the last update left them; it gathers nothing new.
        return probe.capture([this] { panel.draw_contents(); });
    }

    // The display is very tall so that many sections have room below one another.
    gui_probe::probe probe{ImVec2(1280.f, 3000.f)};
    debug_panel panel{"Debug Data", true};
};

TEST_F(debug_frame, without_a_cab_or_a_free_camera_nothing_is_inspected) {
    global_settings().version_text = "1.2.3";
    // Debug mode is on, so it cannot be the reason why the repair button is missing.
    debug_mode = true;
    panel.update();
    ASSERT_EQ(panel.text_lines.size(), 1u);
    EXPECT_EQ(panel.text_lines[0].text, "Version 1.2.3");
    EXPECT_EQ(panel.inspection().vehicle, nullptr);
    EXPECT_EQ(panel.inspection().physics, nullptr);
    EXPECT_TRUE(panel.vehicle_lines.vehicle.empty());

    auto const text = captured();
    EXPECT_NE(text.find("Version 1.2.3"), std::string::npos) << text;
    // The first text is a common beginning of the four vehicle headings, so one search rules them
    // all out.
    for (auto const *header : {"### Vehicle", "Stop and repair consist"}) {
        EXPECT_EQ(text.find(header), std::string::npos) << header;
    }
    for (auto const *header : {"### Scenario Event Queue ###", "### Settings ###", "[x] Debug Mode"}) {
        EXPECT_NE(text.find(header), std::string::npos) << header;
    }
}

TEST_F(debug_frame, the_cab_gives_its_vehicle_and_a_free_camera_its_owner_or_a_vehicle_within_20_m) {
    auto driven = vehicle("driven");
    TDriverCab cab;
    cab.BindVehicle(driven.get());
    simulation::player_cab = &cab;
    panel.update();
    EXPECT_EQ(panel.inspection().cab, &cab);
    EXPECT_EQ(panel.inspection().vehicle, driven.get());
    EXPECT_EQ(panel.inspection().physics, driven->Physics.get());

    auto watched = vehicle("watched");
    free_fly = true;
    global_settings().camera.owner = watched.get();
    panel.update();
    // The free camera changes only the vehicle and its physics; the player's cab is still
    // reported.
    EXPECT_EQ(panel.inspection().cab, &cab);
    EXPECT_EQ(panel.inspection().vehicle, watched.get());
    EXPECT_EQ(panel.inspection().physics, watched->Physics.get());

    // a free camera with no owner and nothing near it, with and without a region
    global_settings().camera.owner = nullptr;
    panel.update();
    EXPECT_EQ(panel.inspection().vehicle, nullptr);
    // Made with new because TearDown deletes it. The region is empty, so the search near the
    // camera runs and finds no vehicle.
    simulation::region = new scene::world_region();
    panel.update();
    EXPECT_EQ(panel.inspection().vehicle, nullptr);
    EXPECT_EQ(panel.inspection().physics, nullptr);
}

TEST_F(debug_frame, a_closed_panel_keeps_its_lines) {
    // Update returns with nothing gathered while the panel is closed, not even the version line.
    panel.is_open = false;
    panel.update();
    EXPECT_TRUE(panel.text_lines.empty());
    EXPECT_TRUE(panel.camera_lines.empty());
}

TEST_F(debug_frame, sections_follow_in_their_order) {
    panel.update();
    // A vehicle section without lines has no heading, so each list gets one. This comes after the
    // update, which fills these lists itself.
    for (auto *lines : {&panel.vehicle_lines.vehicle, &panel.vehicle_lines.engine, &panel.vehicle_lines.ai,
                        &panel.vehicle_lines.scan_table}) {
        lines->push_back({"line", {1.f, 1.f, 1.f, 1.f}});
    }
    auto const text = captured();
    std::size_t previous = 0;
    for (auto const *header : {"### Vehicle ###", "### Vehicle Engine ###", "### Vehicle AI ###",
                               "### Vehicle Scan Table ###", "### Scenario ###", "### Scenario Event Queue ###",
                               "### Power Grid ###", "### Camera ###", "### Gfx Renderer ###", "### Settings ###",
                               "### UART ###", "[ ] Debug Mode"}) {
        // The closing marks are part of the search, so "### Vehicle ###" cannot match the engine's
        // heading, nor "### Scenario ###" that of the event queue.
        auto const at = text.find(header);
        ASSERT_NE(at, std::string::npos) << header << "\n" << text;
        // Strictly greater than a start of 0, so even the first heading must have something before
        // it, here the version line.
        EXPECT_GT(at, previous) << header;
        previous = at;
    }
}

// The demo world as "-v ghostview" leaves it: loaded, no player cab, the camera flying free.
class debug_panel_controls : public debug_frame {
protected:
    void SetUp() override {
        debug_frame::SetUp();
        auto &settings = global_settings();
        settings.debuglog = 2;
        settings.file_binary_terrain = false;
        settings.humanctrlvehicle = "ghostview";
        settings.starting_timestamp = 1718674200;
        // No loading screen exists here, so the progress reports go nowhere.
        simulation::global_state().serializer.progress = [](float, float) {};
        auto &controller = simulation::global_state();
        auto state = controller.load_begin("demo.scn");
        // Loading runs in slices, and load_continue returns true while work remains. The cap of
        // 1000 ends the loop if loading never finishes.
        for (int slices = 0; controller.load_continue(state) && slices < 1000; ++slices) {
        }
        scenario_clock::init(settings.starting_timestamp);
        global_environment().init();
        free_fly = true;
        // High above the scene, so that no vehicle is within 20 m and nothing is inspected until a
        // case moves the camera.
        settings.camera.position = {0.0, 500.0, 0.0};
        // Drops whatever was posted during loading, so the first packets a case takes are its own.
        global_command_bus().take_pending();
        panel.update();
    }
    void TearDown() override {
        // Leftover commands go first, so none can reach the world of the next case.
        global_command_bus().take_pending();
        simulation::destroy_world_state();
        // A fresh serializer also drops the progress callback set in SetUp.
        simulation::global_state().serializer = simulation::state_serializer{};
        global_renderer() = std::move(previous_renderer);
        // The base runs last: it resets the globals after the world that used them is gone.
        debug_frame::TearDown();
    }

    ImVec2 at(std::string const &label, std::string const &window = "probe") {
        auto const point = probe.find(label, window, body);
        // A label that is not found fails the case but does not stop it; the point returned lies
        // off the screen, so a click there hits no control.
        EXPECT_TRUE(point) << label;
        return point.value_or(ImVec2(-100.f, -100.f));
    }
    // Sections start folded, so a case must open one before it can reach the controls inside.
    void open(char const *header) { probe.click(at(header), body); }
    void type_into(std::string const &label, std::string const &text) { probe.type_into(at(label), text, body); }
    std::deque<command_packet> simulation_packets() {
        // Taking empties the bus, so each call gives only what was posted since the one before;
        // packets for other recipients are dropped with it.
        return global_command_bus().take_pending()[recipient_kind::simulation];
    }
    // What the frame loop does with them: delivered, then run by the simulation.
    static void execute(std::deque<command_packet> const &packets) {
        command_batch batch;
        batch[recipient_kind::simulation] = packets;
        global_command_bus().push_batch(batch);
        simulation::global_state().execute_commands();
    }
    void expect_press_at_the_camera(command_packet const &packet, command_id command) {
        EXPECT_EQ(packet.command, command);
        EXPECT_EQ(packet.action, command_action::press);
        // The camera position is held in doubles but travels at float precision. The expected
        // value takes the same way through float, or positions with no exact float form would
        // differ.
        EXPECT_EQ(glm::dvec3(packet.location), glm::dvec3(glm::vec3(global_settings().camera.position)));
    }

    // The scenario is opened by a relative name, so the content folder must be current before
    // SetUp runs; as a member it is set when the fixture is built.
    test_support::working_directory working{std::filesystem::path(ZQ_SOURCE_DIR) / "content"};
    test_support::log_capture log;
    // Puts a renderer that draws nothing in place and keeps the former one, which TearDown moves
    // back once the world is destroyed.
    std::unique_ptr<gfx_renderer> previous_renderer{std::exchange(global_renderer(), std::make_unique<null_renderer>())};
    gui_probe::frame_body body = gui_probe::probe::in_window([this] { panel.draw_contents(); });
};

TEST_F(debug_panel_controls, fog_distance_posts_within_its_range_and_the_world_follows) {
    open("Scenario");
    auto const slider = at("###Fog distance");
    struct row {
        ImVec2 to;
        double distance;
    };
    // Both drags end far outside the slider, so each one runs to an end of its range.
    for (auto const &r : {row{ImVec2(-500.f, slider.y), 10.0}, row{ImVec2(5000.f, slider.y), 50000.0}}) {
        probe.drag(slider, r.to, body);
        auto const packets = simulation_packets();
        // A drag may post a packet at each change, so the last one holds the final value.
        ASSERT_FALSE(packets.empty());
        expect_press_at_the_camera(packets.back(), commands::setweather);
        // The tolerance is relative: 0.01 at 10 and 50 at 50000.
        EXPECT_NEAR(packets.back().param1, r.distance, 1e-3 * r.distance);
        // One command carries both fog and cloud cover, so moving one slider must send the other
        // value unchanged.
        EXPECT_EQ(packets.back().param2, global_settings().overcast);
        // The slider only posts; running the packets is what brings the new distance into the
        // settings.
        execute(packets);
        EXPECT_NEAR(global_settings().fog_end, r.distance, 1e-3 * r.distance);
    }
    type_into("###Fog distance", "1"); // ln 1 m is below the range
    auto const packets = simulation_packets();
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets.back().param1, 10.0);
}

TEST_F(debug_panel_controls, cloud_cover_and_day_of_year_post_their_clamped_values) {
    open("Scenario");
    // the entry posts as it is typed; the last packet holds the whole number
    type_into("###Cloud cover", "3");
    auto packets = simulation_packets();
    ASSERT_FALSE(packets.empty());
    expect_press_at_the_camera(packets.back(), commands::setweather);
    EXPECT_EQ(packets.back().param1, global_settings().fog_end);
    // The typed 3 is above the range and is cut to 2.
    EXPECT_EQ(packets.back().param2, 2.0);

    type_into("###Day of year", "400");
    packets = simulation_packets();
    ASSERT_FALSE(packets.empty());
    expect_press_at_the_camera(packets.back(), commands::setdatetime);
    EXPECT_EQ(packets.back().param1, 365.0);
    // The date command also carries the time in minutes since midnight, 14:30 being 870, so
    // changing the day keeps the hour.
    EXPECT_EQ(packets.back().param2, scenario_clock::hour * 60 + scenario_clock::minute);
}

TEST_F(debug_panel_controls, the_day_slider_stands_on_the_day_the_clock_was_set_to) {
    open("Scenario");
    type_into("###Day of year", "100");
    // The clock moves only when the packets are run; the update that follows gathers the new day
    // for the panel.
    execute(simulation_packets());
    EXPECT_EQ(scenario_clock::day_of_year, 100);
    panel.update();
    auto const text = probe.capture([this] { panel.draw_contents(); });
    // Day 100 is the 10th of April, or the 9th in a leap year, so the check stops after the month.
    EXPECT_NE(text.find("100 (" + std::to_string(scenario_clock::year) + "-04-"), std::string::npos) << text;
}

TEST_F(debug_panel_controls, time_controls_show_only_in_debug_mode) {
    open("Scenario");
    auto text = probe.capture([this] { panel.draw_contents(); });
    // The fog control proves that the section is open, so the missing time controls are due to
    // debug mode alone.
    EXPECT_NE(text.find("{ Fog distance }"), std::string::npos) << text;
    EXPECT_EQ(text.find("Time of day"), std::string::npos);
    EXPECT_EQ(text.find("Time acceleration"), std::string::npos);

    debug_mode = true;
    type_into("###Time of day", "2000");
    auto const packets = simulation_packets();
    ASSERT_FALSE(packets.empty());
    expect_press_at_the_camera(packets.back(), commands::setdatetime);
    EXPECT_EQ(packets.back().param1, scenario_clock::day_of_year);
    // 2000 is cut to the last minute of the day, 23 x 60 + 59 = 1439.
    EXPECT_EQ(packets.back().param2, 1439.0);

    type_into("###Time acceleration", "3");
    // The typed number is not itself the speed: 3 ends up as a speed of 20.
    EXPECT_EQ(global_settings().time_speed, 20.0);
    type_into("###Base drawing range", "2");
    EXPECT_EQ(global_settings().basedrawrange, 100.f);
    // Time speed and drawing range are written straight into the settings, with no command posted.
    EXPECT_TRUE(simulation_packets().empty());

    global_settings().time_speed = 7.0;
    text = probe.capture([this] { panel.draw_contents(); });
    // The label shows the speed in use, also when it was set from outside the slider.
    EXPECT_NE(text.find("x 7"), std::string::npos) << text;
}

TEST_F(debug_panel_controls, a_network_client_sees_the_scenario_lines_but_no_controls) {
    panel.is_network_client = [] { return true; };
    // With debug mode on, the time and range controls would show for anyone but a network client.
    debug_mode = true;
    open("Scenario");
    auto const text = probe.capture([this] { panel.draw_contents(); });
    EXPECT_NE(text.find("vehicles: "), std::string::npos) << text;
    for (auto const *control : {"{ Fog distance }", "{ Cloud cover }", "{ Day of year }", "Update Item Materials",
                                "Force Daylight", "{ Time of day }", "{ Base drawing range }"}) {
        EXPECT_EQ(text.find(control), std::string::npos) << control;
    }
}

TEST_F(debug_panel_controls, stop_and_repair_consist_repairs_the_inspected_vehicles_consist) {
    auto *coach = simulation::vehicles().find("demo_coach1");
    ASSERT_NE(coach, nullptr);
    // The offset is about 3.6 m, the root of 2 x 2 + 3 x 3, well within the 20 m search; the
    // assertion below makes sure the coach is the one picked.
    global_settings().camera.position = coach->Position + glm::dvec3(0.0, 2.0, 3.0);
    panel.update();
    ASSERT_EQ(panel.inspection().vehicle, coach);
    open("Vehicle");
    // with no damage, or with debug mode off, there is no button
    auto text = probe.capture([this] { panel.draw_contents(); });
    EXPECT_EQ(text.find("Stop and repair consist"), std::string::npos) << text;
    // Damage alone is not enough: debug mode is still off here.
    coach->Physics->Damage = 0x80;
    text = probe.capture([this] { panel.draw_contents(); });
    EXPECT_EQ(text.find("Stop and repair consist"), std::string::npos) << text;

    debug_mode = true;
    auto *loco = simulation::vehicles().find("demo_loco");
    ASSERT_NE(loco, nullptr);
    // The loco gets a different kind of damage than the coach, and the button is pressed for the
    // coach, so a clean loco afterwards shows that the whole consist was repaired.
    loco->Physics->DamageFlags = 4;
    probe.click(at("Stop and repair consist"), body);
    auto const packets = simulation_packets();
    ASSERT_EQ(packets.size(), 1u);
    expect_press_at_the_camera(packets[0], commands::resetconsist);
    // The vehicle is named in the payload; both number fields stay zero.
    EXPECT_EQ(packets[0].payload, "demo_coach1");
    EXPECT_EQ(packets[0].param1, 0.0);
    EXPECT_EQ(packets[0].param2, 0.0);
    execute(packets);
    for (auto const *name : {"demo_loco", "demo_coach1", "demo_coach2"}) {
        auto const &physics = *simulation::vehicles().find(name)->Physics;
        EXPECT_EQ(physics.Damage, 0) << name;
        EXPECT_EQ(physics.DamageFlags, 0) << name;
        // The stop leaves a tiny velocity, not zero, and the comparison is exact.
        EXPECT_EQ(physics.Velocity, 1e-6) << name;
    }
}

TEST_F(debug_panel_controls, sound_sliders_raise_the_volume_flag_except_the_main_volume) {
    open("Settings");
    struct row {
        // The setting is held by pointer, so it is read after the drag and not when the row is
        // made.
        char const *label;
        float const *setting;
        bool raised;
    };
    auto const &settings = global_settings();
    for (auto const &r : {row{"###Main audio volume", &settings.sound_volume, false},
                          row{"###Vehicle sounds", &settings.sound_volume_vehicle, true}}) {
        // Cleared for each row, since a flag raised by one slider would hide that the next one
        // leaves it alone.
        sound_volume_changed = false;
        auto const slider = at(r.label);
        probe.drag(slider, ImVec2(-500.f, slider.y), body);
        EXPECT_EQ(*r.setting, 0.f) << r.label;
        EXPECT_EQ(sound_volume_changed, r.raised) << r.label;
    }
}

TEST_F(debug_panel_controls, graphics_sliders_keep_their_ranges_and_steps) {
    open("Settings");
    type_into("###Shadow angle cutoff", "-0.63");
    // Values snap to steps of 0.05: -0.63 is 12.6 steps, which rounds to 13 and gives -0.65.
    EXPECT_FLOAT_EQ(global_settings().gfx_shadow_angle_min, -0.65f);
    type_into("###Reflection fidelity", "7");
    // 7 is cut to the upper end, 2; the shadow ranks below are raised from 0 to their lower end,
    // 1.
    EXPECT_EQ(global_settings().gfx_reflections_fidelity, 2);
    type_into("###Shadow ranks", "0");
    EXPECT_EQ(global_settings().gfx_shadow_rank_cutoff, 1);
    EXPECT_TRUE(simulation_packets().empty());
}

TEST_F(debug_panel_controls, the_serial_link_takes_the_picked_rate_and_the_enable_switch) {
    open("UART");
    auto text = probe.capture([this] { panel.draw_contents(); });
    EXPECT_NE(text.find("* NOT CONNECTED *"), std::string::npos) << text;
    probe.click(at("Baud"), body);
    // The open list is a popup window of its own, which ImGui names ##Combo_00, so the entry is
    // looked up there.
    probe.click(at("9600", "##Combo_00"), body);
    // What is stored is the position in the list of rates, not the rate.
    EXPECT_EQ(global_uart_status().selected_baud, 4);
    // Compared with its value before the click, so the case holds whichever way the switch starts.
    bool const before = global_uart_status().enabled;
    probe.click(at("Enabled"), body);
    EXPECT_NE(global_uart_status().enabled, before);
}

TEST_F(debug_panel_controls, the_event_search_keeps_only_matching_names) {
    auto &events = simulation::event_registry;
    // a name no event of the demo holds, so that the search finds this one alone
    events.insert(std::make_unique<test_support::plain_event>("probe_a", 100.0));
    // The section lists queued events, so being in the registry is not enough.
    ASSERT_TRUE(events.add_to_queue(events.find_event("probe_a"), nullptr));
    open("Scenario Event Queue");
    probe.click(at("##event search"), body);
    // The click above gave the search field the focus, and the typed text goes there.
    probe.type("probe_", body);
    panel.update();
    // A heading and the single match; the demo's own queued events are filtered out.
    ASSERT_EQ(panel.event_queue_lines.size(), 2u);
    EXPECT_EQ(panel.event_queue_lines[1].text, " 100.0   probe_a");

    // The extra letter makes the search text match no name, and the message then stands alone
    // without the heading.
    probe.type("x", body);
    panel.update();
    ASSERT_EQ(panel.event_queue_lines.size(), 1u);
    EXPECT_EQ(panel.event_queue_lines[0].text, "(no matching events)");

    probe.click(at("By This Vehicle Only"), body);
    EXPECT_TRUE(panel.by_this_vehicle_only);
}

TEST_F(debug_panel_controls, debug_traction_is_the_switch_the_wires_ask) {
    open("Power Grid");
    auto const text = probe.capture([this] { panel.draw_contents(); });
    EXPECT_NE(text.find("demo_feeder"), std::string::npos) << text;
    probe.click(at("Debug Traction"), body);
    EXPECT_TRUE(ui::debug_traction);
    // The hook that the wires ask must follow the same flag the checkbox sets, or the switch would
    // change nothing in the scene.
    EXPECT_TRUE(panel_debug_traction());
}

} // namespace
