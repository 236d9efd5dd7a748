// The debug panel's world sections (scenario, events, power grid, camera, renderer, serial link) and slider texts.
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "core/timer.h"
#include "events/event_registry.h"
#include "gfx/null_renderer.h"
#include "input/uart_link.h"
#include "simulation/registries.h"
#include "simulation/scene_environment.h"
#include "tests/support/plain_event.h"
#include "ui/debug_control_labels.h"
#include "ui/debug_world_sections.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr double pi = std::numbers::pi;

std::vector<std::string> texts(std::vector<text_line> const &lines) {
    std::vector<std::string> result;
    for (auto const &line : lines) {
        result.push_back(line.text);
    }
    return result;
}

// The sections read global settings, registries, timers and link status, so the fixture starts
// each test from default settings and puts the touched globals back afterwards. lines is reused
// within a test and cleared before each further call.
class debug_world_sections : public ::testing::Test {
protected:
    void SetUp() override { global_settings() = sim_settings{}; }
    void TearDown() override {
        // The queue is a chain of raw pointers to events owned by the registry or by the derived
        // fixture, so the head is dropped before either owner frees them.
        simulation::event_registry.queue_head = nullptr;
        simulation::event_registry.clear();
        simulation::power_source_registry.clear();
        global_uart_status() = uart_link_status{};
        global_environment().wind = environment_wind{};
        stopwatch_table() = {};
        global_settings() = sim_settings{};
    }

    std::vector<text_line> lines;
};

TEST_F(debug_world_sections, scenario_shows_the_update_timers_light_wind_and_temperature) {
    // The shown time is the average divided by 20: 40 gives 2.00 and 101 gives 5.05.
    stopwatch_table()[stopwatch::sim_dynamics].average = 40.f;
    stopwatch_table()[stopwatch::sim_total].average = 101.f;
    auto &settings = global_settings();
    settings.daylight.specular.a = 0.5f;
    settings.light_level = 0.75;
    settings.scenario_weather_temperature = 18.f;
    global_environment().wind.azimuth = 180.f;
    // The speed is the length of the vector, the root of 9 + 16, so 5.0.
    global_environment().wind.vector = {3.f, 0.f, 4.f};

    debug_sections::add_scenario_lines(lines);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{
                                "vehicles: 2.00 msec update total: 5.05 msec",
                                "Light level: 0.5000.75\nWind: azimuth 180 S , 5.0 m/s\nAir temperature: 18.0 deg C"}));

    lines.clear();
    // Forced daylight puts (*) between the two light numbers; without it they stand with no gap,
    // as in 0.5000.75.
    settings.force_daylight = true;
    global_environment().wind.azimuth = 45.f;
    debug_sections::add_scenario_lines(lines);
    EXPECT_TRUE(lines[1].text.starts_with("Light level: 0.500(*)0.75\nWind: azimuth 45 NE, 5.0 m/s")) << lines[1].text;
    EXPECT_EQ(lines[1].color, settings.uitextcolor);
}

TEST(debug_compass, cells_wrap_around_and_odd_angles_take_the_first) {
    struct row {
        double angle;
        char const *point;
    };
    // Each point covers an eighth of a turn centred on its angle, so S starts at -pi/8, which
    // still belongs to it, and SW lies just below. Whole turns wrap, so pi and -pi are both N.
    // Angles that are not finite fall back to the first cell, S.
    std::vector<row> const rows{
        {0.0, "S "},
        {pi, "N "},
        {-pi / 8.0 - 1e-9, "SW"},
        {-pi / 8.0, "S "},
        {pi / 4.0, "SE"},
        {-pi, "N "},
        {2.0 * pi + 0.1, "S "},
        {std::numeric_limits<double>::quiet_NaN(), "S "},
        {std::numeric_limits<double>::infinity(), "S "},
    };
    for (auto const &r : rows) {
        auto const point = debug_sections::compass_point(r.angle, debug_sections::camera_compass);
        EXPECT_EQ(point.size(), 2u) << r.angle;
        EXPECT_EQ(point, r.point) << r.angle;
    }
    EXPECT_EQ(debug_sections::compass_point(1e300, debug_sections::wind_compass).size(), 2u);
}

// Links events by hand through queue_head and queue_next, so a test controls their order. Events
// made by queue() bypass the registry and belong to the fixture, which outlives TearDown.
class debug_event_queue : public debug_world_sections {
protected:
    // Queued in the order of the calls, each due its delay from now.
    basic_event *queue(std::string name, double delay, TDynamicObject *activator = nullptr) {
        auto &event = events.emplace_back(std::make_unique<test_support::plain_event>(std::move(name)));
        // Launch times are absolute simulation times, so a negative delay makes an event that is
        // already due.
        event->launch_time = timer_simulation_total() + delay;
        event->activator = activator;
        link(event.get());
        return event.get();
    }
    void link(basic_event *event) {
        // A null tail means the queue is still empty. Order follows the calls and not the launch
        // times, so an overdue event can stand last.
        if (last == nullptr) {
            simulation::event_registry.queue_head = event;
        } else {
            last->queue_next = event;
        }
        last = event;
    }
    std::vector<std::string> shown(debug_sections::event_filter const &filter = {}) {
        lines.clear();
        debug_sections::add_event_queue_lines(lines, filter);
        return texts(lines);
    }

    // Holding each event through its own pointer keeps its address fixed while the vector grows;
    // the queue links depend on that.
    std::vector<std::unique_ptr<basic_event>> events;
    basic_event *last = nullptr;
};

TEST_F(debug_event_queue, delays_stand_in_six_characters_and_the_list_stops_at_29_events) {
    EXPECT_EQ(shown(), std::vector<std::string>{"(no queued events)"});

    // Seven characters do not fit, so the leading digit is lost and 2345.6 is shown. An overdue
    // event shows 0.0, not its negative delay.
    queue("far", 12345.6);
    queue("overdue", -5.0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Delay:   Event:", "2345.6   far", "   0.0   overdue"}));

    // Makes 40 events in all. The 30 lines are a header and 29 events; far and overdue take two,
    // leaving 27, e0 to e26.
    for (int i = 0; i < 38; ++i) {
        queue("e" + std::to_string(i), 1.0);
    }
    auto const all = shown();
    ASSERT_EQ(all.size(), 30u);
    EXPECT_EQ(all.back(), "   1.0   e26");
}

TEST_F(debug_event_queue, filters_pass_over_events_and_the_walk_goes_on) {
    TDynamicObject loco;
    loco.Name = "loco_tick";
    TDynamicObject other;
    other.Name = "other";
    queue("ignored", 1.0)->ignored = true;
    queue("passive", 1.0)->passive = true;
    queue("by_loco", 2.0, &loco);
    queue("by_other", 3.0, &other);
    queue("alone", 4.0);

    EXPECT_EQ(shown(), (std::vector<std::string>{"Delay:   Event:", "   2.0   by_loco (by: loco_tick)",
                                                  "   3.0   by_other (by: other)", "   4.0   alone"}));
    // the activator's part of the name text is searched too, case-sensitively
    EXPECT_EQ(shown({"tick", false, nullptr}),
              (std::vector<std::string>{"Delay:   Event:", "   2.0   by_loco (by: loco_tick)"}));
    EXPECT_EQ(shown({"Tick", false, nullptr}), std::vector<std::string>{"(no matching events)"});
    EXPECT_EQ(shown({"", true, &other}), (std::vector<std::string>{"Delay:   Event:", "   3.0   by_other (by: other)"}));
    // with no inspected vehicle, only events without an activator
    EXPECT_EQ(shown({"", true, nullptr}), (std::vector<std::string>{"Delay:   Event:", "   4.0   alone"}));
}

TEST_F(debug_event_queue, an_event_of_a_joined_name_is_marked_as_joint) {
    // the registry joins a second event of one name to the first one's chain; the later one has
    // no sibling of its own
    global_settings().joinduplicatedevents = true;
    ASSERT_TRUE(simulation::event_registry.insert(std::make_unique<test_support::plain_event>("twin")));
    simulation::event_registry.insert(std::make_unique<test_support::plain_event>("twin"));
    simulation::event_registry.insert(std::make_unique<test_support::plain_event>("single"));
    auto const &all = simulation::event_registry.all_events();
    ASSERT_EQ(all.size(), 3u);
    for (auto const &event : all) {
        event->launch_time = timer_simulation_total() + 1.0;
        link(event.get());
    }
    EXPECT_EQ(shown(), (std::vector<std::string>{"Delay:   Event:", "   1.0   twin (joint event)",
                                                  "   1.0   twin (joint event)", "   1.0   single"}));
}

class debug_power_grid : public debug_world_sections {
protected:
    TTractionPowerSource &add(std::string name, double voltage, double current) {
        auto source = std::make_unique<TTractionPowerSource>(scene::node_header{0.0, 1e10, name, "tractionpowersource"});
        source->name = name;
        source->RatedVoltage = voltage;
        source->DrawnCurrent = current;
        // The output is the rated voltage minus current times this resistance: 3000 - 3000 x 0.2 =
        // 2400.
        source->InternalResistance = 0.2;
        // Taken before the move, after which source is empty. The registry then owns the object,
        // so the reference lasts until TearDown clears the registry.
        auto &raw = *source;
        simulation::power_source_registry.insert(std::move(source), std::move(name));
        return raw;
    }
};

TEST_F(debug_power_grid, lines_show_name_output_current_timeout_and_colour) {
    glm::vec4 const red{164.f / 255.f, 84.f / 255.f, 84.f / 255.f, 1.f};
    glm::vec4 const amber{164.f / 255.f, 132.f / 255.f, 84.f / 255.f, 1.f};
    auto const text_colour = global_settings().uitextcolor;
    add("a_very_long_feeder_name_xx", 3000.0, 3000.0); // exactly 0.8 x nominal
    // One ampere more gives 2399.8, which still prints as 2400 but is below 0.8 of the rated 3000,
    // so the line turns amber. The trip count adds (x3).
    add("", 3000.0, 3001.0).TripCount = 3;
    auto &tripped = add("tripped", 3000.0, 0.0);
    tripped.SlowTripped = true;
    // Timeout is the time left: a slow trip shows 45 with the timer at 15, so it lasts 60. The
    // output reads 0 while the source is tripped.
    tripped.TripTimer = 15.0;
    add("section", 3000.0, 0.0).IsSection = true;
    // Sections and regenerative sources are left out, so the five sources give three lines below
    // the header.
    add("recuperation", 3000.0, 0.0).Regenerative = true;

    debug_sections::add_power_grid_lines(lines);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{
                                "Name:               Output: Current: Timeout:",
                                "a_very_long_feeder_n  2400   3000.0      0.0",
                                "(unnamed)" + std::string(11, ' ') + "  2400   3001.0      0.0 (x3)",
                                "tripped" + std::string(13, ' ') + "     0      0.0     45.0",
                            }));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].color, text_colour);
    EXPECT_EQ(lines[2].color, amber);
    EXPECT_EQ(lines[3].color, red);

    // a fast trip past its time counts down no further than 0, red at full voltage
    tripped.SlowTripped = false;
    tripped.FastTripped = true;
    tripped.TripTimer = 2.0;
    lines.clear();
    debug_sections::add_power_grid_lines(lines);
    EXPECT_EQ(lines[3].text, "tripped" + std::string(13, ' ') + "     0      0.0      0.0");
    EXPECT_EQ(lines[3].color, red);
}

TEST_F(debug_power_grid, without_a_shown_source_the_header_says_so) {
    add("section", 3000.0, 0.0).IsSection = true;
    debug_sections::add_power_grid_lines(lines);
    EXPECT_EQ(texts(lines), std::vector<std::string>{"(no power stations)"});
}

TEST_F(debug_world_sections, camera_shows_position_and_azimuth) {
    auto &camera = global_settings().camera;
    camera.position = {1.0, 2.5, -3.126};
    camera.yaw = pi;
    debug_sections::add_camera_lines(lines);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"Position: [1.00, 2.50, -3.13]", "Azimuth: 0 N "}));

    lines.clear();
    // The azimuth is 180 minus the yaw in degrees: pi gives 0, and this yaw gives just over 202.5,
    // shown as 203. The small extra step also moves it past the edge of the S cell into SW.
    camera.yaw = -pi / 8.0 - 1e-6;
    debug_sections::add_camera_lines(lines);
    EXPECT_EQ(lines[1].text, "Azimuth: 203 SW");
}

class fixed_fps_renderer : public null_renderer {
public:
    float Current_Fps() override { return 59.6f; }
};

TEST_F(debug_world_sections, renderer_lines_follow_the_settings) {
    // The renderer is global and not reset by the fixture, so the old one is kept and put back at
    // the end. The checks are EXPECT and do not leave the test early, so that line is reached.
    auto previous = std::exchange(global_renderer(), std::make_unique<fixed_fps_renderer>());
    auto &settings = global_settings();
    settings.fieldofview = 45.f;
    // The scale divides the field of view, 45 / 2 = 22.5, and the range factor multiplies the
    // range, 2500 x 2 = 5000.
    settings.view_scale = 2.f;
    settings.draw_range_factor = 2.f;
    settings.basedrawrange = 2500.f;

    struct row {
        char const *gfxrenderer;
        bool simple;
        bool vbo;
        char const *error;
        bool vsync;
        int slowmotion;
        char const *first;
        char const *second;
    };
    // The name is matched exactly and by case: "default" gives Shaders, while "defaults" and
    // "Default" give Legacy, and the simple flag changes the text just there. Slow motion is shown
    // for 2 but not for -1 or 0.
    std::vector<row> const rows{
        {"default", false, true, "", false, -1, "FoV: 22.5, Draw range: 5000m, FPS: 60", "Rendering mode: Shaders, VBO "},
        {"default", true, false, "", true, 0, "FoV: 22.5, Draw range: 5000m, FPS: 60 (vsync on)",
         "Rendering mode: Shaders, Display Lists "},
        {"defaults", false, true, "", false, 2, "FoV: 22.5, Draw range: 5000m, FPS: 60 (slowmotion 2)",
         "Rendering mode: Legacy, VBO "},
        {"Default", true, true, "GL_INVALID_ENUM", false, -1, "FoV: 22.5, Draw range: 5000m, FPS: 60",
         "Rendering mode: Legacy Simple, VBO Last openGL error: GL_INVALID_ENUM"},
    };
    for (auto const &r : rows) {
        settings.gfxrenderer = r.gfxrenderer;
        settings.simple_renderer = r.simple;
        settings.usevbo = r.vbo;
        settings.last_gl_error = r.error;
        settings.vsync = r.vsync;
        settings.slowmotion = r.slowmotion;
        lines.clear();
        debug_sections::add_renderer_lines(lines);
        EXPECT_EQ(texts(lines), (std::vector<std::string>{r.first, r.second})) << r.gfxrenderer;
    }
    global_renderer() = std::move(previous);
}

TEST_F(debug_world_sections, uart_shows_the_link_connected_or_not) {
    auto &status = global_uart_status();
    status.port_name = "/dev/ttyUSB0";
    status.baud = 9600;
    status.packets_sent = 12;
    status.packets_received = 7;
    debug_sections::add_uart_lines(lines);
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"Port: /dev/ttyUSB0", "Baud: 9600", "* NOT CONNECTED *",
                                                       "Packets sent: 12 Packets received: 7"}));
    for (bool const synced : {false, true}) {
        status.connected = true;
        status.synced = synced;
        lines.clear();
        debug_sections::add_uart_lines(lines);
        EXPECT_EQ(lines[2].text, synced ? "CONNECTED, SYNCED" : "CONNECTED, NOT SYNCED");
    }
}

TEST(debug_control_labels, texts_beside_the_sliders) {
    EXPECT_EQ(debug_labels::overcast_text(0.3f, "summer:"), "scattered");
    // The season decides the form of precipitation: the same 1.5 is snow in winter and rain in
    // summer.
    EXPECT_EQ(debug_labels::overcast_text(1.5f, "winter:"), "snow");
    EXPECT_EQ(debug_labels::overcast_text(1.5f, "summer:"), "rain");
    // Day 60 is 31 + 29 in a leap year, so 29 February; in 2023 January and February make 59, so
    // it is 1 March. Days outside the year are held to its first or last day.
    EXPECT_EQ(debug_labels::date_text(2024, 60), "2024-02-29");
    EXPECT_EQ(debug_labels::date_text(2023, 60), "2023-03-01");
    EXPECT_EQ(debug_labels::date_text(2023, 400), "2023-12-31");
    EXPECT_EQ(debug_labels::date_text(2023, 0), "2023-01-01");
    EXPECT_EQ(debug_labels::period_text("night:"), "night");
    EXPECT_EQ(debug_labels::period_text(""), "");
}

TEST(debug_control_labels, time_acceleration_steps) {
    struct row {
        double factor;
        int step;
    };
    // 7 and 0 match none of the four known factors and fall back to step 1.
    for (auto const &r : std::vector<row>{{1.0, 1}, {5.0, 2}, {20.0, 3}, {60.0, 4}, {7.0, 1}, {0.0, 1}}) {
        EXPECT_EQ(debug_labels::time_speed_step(r.factor), r.step) << r.factor;
    }
    EXPECT_EQ(debug_labels::time_speed_factor(3), 20.0);
    // Steps out of range are held to the nearest end, so 9 acts as 4 and -1 as 1.
    EXPECT_EQ(debug_labels::time_speed_factor(9), 60.0);
    EXPECT_EQ(debug_labels::time_speed_factor(-1), 1.0);
}

// Runs without the fixture, so it sets the default settings itself at both ends.
TEST(weather_keyword, the_environment_names_its_weather_by_the_shared_rule) {
    global_settings() = sim_settings{};
    global_settings().overcast = 0.3f;
    global_environment().set_weather_name();
    // The keyword is written into the global settings with a trailing colon, which overcast_text
    // leaves off.
    EXPECT_EQ(global_settings().weather, "scattered:");
    global_settings().season = "winter:";
    global_settings().overcast = 1.5f;
    global_environment().set_weather_name();
    EXPECT_EQ(global_settings().weather, "snow:");
    global_settings() = sim_settings{};
}

} // namespace
