// End to end: what the demo load puts into the world, the region cache on a second run, sliced loading and the entry.
#include <charconv>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "application/application.h"
#include "application/ui_layer.h"
#include "core/command_bus.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/timer.h"
#include "events/event_registry.h"
#include "gfx/gfx_renderer.h"
#include "scene/world_region.h"
#include "simulation/registries.h"
#include "simulation/state_controller.h"
#include "simulation/vehicle_registry.h"
#include "tests/support/driving_e2e_support.h"
#include "tests/core/test_support.h"
#include "tests/support/generated_scenery.h"

namespace {

namespace fs = std::filesystem;
using driving_e2e_world = test_support::driving_e2e_fixture;
using test_support::occurrences;

constexpr command_id entervehicle = 332;
constexpr command_id quitsimulation = 346;

// What the demo defines, counted in content/scenery/demo.scn and demo/*.inc.
constexpr std::size_t demo_tracks = 33;        // 23 rail, 7 road, 3 river
constexpr std::size_t demo_traction_spans = 103; // 98 over the main line, 5 over the loop
constexpr std::size_t demo_power_sources = 1;
// (p1)_info twice, the three "__simulation." cells, one per track circuit and area: sta_switches,
// stb_tracks, sta2c, sta1c (named in a track's name) and sta_area, and lua_counter.
constexpr std::size_t demo_memcells = 2 + 3 + 5 + 1;
// and demo.lua's "lua_tick"
constexpr std::size_t demo_events = 9 + 1;
constexpr std::size_t demo_launchers = 3;
// launch_1201 and launch_1202; clock_ticker stands in the region
constexpr std::size_t demo_global_launchers = 2;
// (p1)_signal twice, the clock tower and the semaphore; the shelters are baked
constexpr std::size_t demo_models = 4;
// the train's locomotive and two coaches, and the wagon standing alone
constexpr std::size_t demo_vehicles = 4;
// (p1)_ambience twice and the announcement at station a
constexpr std::size_t demo_sounds = 3;
// Triangle corners of the text nodes: the platform (top, edge, back and ends: 30) twice, the ground sheet
// with its valley (30), and of the baked shelter (wall 12, roof 12, screen 6) twice.
constexpr std::size_t demo_text_triangle_vertices = 2 * 30 + 30;
constexpr std::size_t demo_shelter_vertices = 2 * (12 + 12 + 6);
// Segment ends of the fences: (p1)_fence twice (3 segments), fence_b 2, fence_a 2, fence_a_gate 4.
constexpr std::size_t demo_line_vertices = 2 * 6 + 4 + 4 + 8;

// Shape and line pieces of every created section, their vertices and the sum of the vertex positions.
struct region_geometry {
    std::size_t shapes = 0;
    std::size_t shape_vertices = 0;
    std::size_t lines = 0;
    std::size_t line_vertices = 0;
    glm::dvec3 position_sum{0.0};
};

region_geometry geometry_of(scene::world_region const &region)
{
    region_geometry result;
    // a piece the renderer has drawn gave its vertices to its geometry bank, relative to its origin
    auto const add_piece = [&result](auto const &piece, std::size_t &count) {
        if (!piece.vertices.empty() || piece.geometry.is_null() || !global_renderer()) {
            count += piece.vertices.size();
            for (auto const &vertex : piece.vertices) {
                result.position_sum += vertex.position;
            }
            return;
        }
        auto const &uploaded = global_renderer()->Geometry_Vertices(piece.geometry);
        count += uploaded.size();
        for (auto const &vertex : uploaded) {
            result.position_sum += piece.geometry_origin + glm::dvec3(vertex.position);
        }
    };
    auto const add_shapes = [&](std::vector<scene::shape_node> const &pieces) {
        for (auto const &piece : pieces) {
            ++result.shapes;
            add_piece(piece, result.shape_vertices);
        }
    };
    for (auto const &section : region.sections) {
        if (!section) {
            continue;
        }
        add_shapes(section->shapes);
        for (auto const &cell : section->cells) {
            add_shapes(cell.shapes_opaque);
            add_shapes(cell.shapes_translucent);
            for (auto const &piece : cell.lines) {
                ++result.lines;
                add_piece(piece, result.line_vertices);
            }
        }
    }
    return result;
}

// The fog end of the last "__simulation.weather" line; -1 when there is none.
double last_logged_fog_end(std::vector<std::string> const &lines)
{
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (line->rfind("Memcell __simulation.weather: ", 0) == 0) {
            auto const open = line->rfind('[');
            double value = -1.0;
            if (open != std::string::npos) {
                std::from_chars(line->data() + open + 1, line->data() + line->size(), value);
            }
            return value;
        }
    }
    return -1.0;
}

// The program-log lines of the latest run in this process.
std::vector<std::string> latest_run_lines()
{
    std::vector<std::string> lines;
    for (auto const &entry : global_log_sink().recent_lines()) {
        if (entry.rfind("using simulation seed: ", 0) == 0) {
            lines.clear();
        }
        lines.push_back(entry);
    }
    return lines;
}

struct file_stamp {
    fs::file_time_type time;
    std::uintmax_t size = 0;
    std::string bytes;

    static file_stamp of(fs::path const &file)
    {
        return {fs::last_write_time(file), fs::file_size(file), test_support::read_file(file)};
    }
    bool operator==(file_stamp const &other) const
    {
        return time == other.time && size == other.size && bytes == other.bytes;
    }
};

TEST_F(driving_e2e_world, the_demo_load_fills_the_registries_and_bakes_the_shelters)
{
    start({"-s", "demo.scn", "-v", "ghostview"});
    struct count_case {
        char const *what;
        std::size_t actual;
        std::size_t expected;
    };
    count_case const cases[] = {
        {"tracks", simulation::track_registry.size(), demo_tracks},
        {"traction spans", simulation::traction_registry.size(), demo_traction_spans},
        {"power sources", simulation::power_source_registry.size(), demo_power_sources},
        {"memory cells", simulation::memcell_registry.size(), demo_memcells},
        {"events", simulation::event_registry.all_events().size(), demo_events},
        {"launchers", simulation::event_registry.basic_launcher_table().size(), demo_launchers},
        {"global launchers", simulation::event_registry.global_launcher_list().size(), demo_global_launchers},
        {"models", simulation::model_registry.size(), demo_models},
        {"sounds", simulation::sound_registry.size(), demo_sounds},
        {"vehicles", simulation::vehicles().size(), demo_vehicles},
    };
    for (auto const &entry : cases) {
        EXPECT_EQ(entry.actual, entry.expected) << entry.what;
    }
    EXPECT_NE(simulation::vehicles().find("demo_loco"), nullptr);
    EXPECT_NE(simulation::vehicles().find("demo_wagon"), nullptr);
    EXPECT_NE(simulation::vehicles().find("demo_coach2"), nullptr);
    EXPECT_TRUE(errors().empty()) << test_support::read_file(scratch.path() / "errors.txt");
    for (auto const *station : {"sta", "stb"}) {
        std::string const prefix = station;
        EXPECT_NE(simulation::model_registry.find(prefix + "_signal"), nullptr) << prefix;
        EXPECT_EQ(simulation::model_registry.find(prefix + "_shelter"), nullptr) << prefix;
        EXPECT_NE(simulation::sound_registry.find(prefix + "_ambience"), nullptr) << prefix;
    }

    // Every triangle of the shelter's tree, children included, became static geometry.
    ASSERT_NE(simulation::region, nullptr);
    auto const geometry = geometry_of(*simulation::region);
    EXPECT_EQ(geometry.shape_vertices, demo_text_triangle_vertices + demo_shelter_vertices);
    EXPECT_EQ(geometry.line_vertices, demo_line_vertices);
}

TEST_F(driving_e2e_world, a_second_run_reads_the_cache_and_repeats_the_seeded_weather)
{
    auto const cache = scratch.path() / "scenery" / "demo.sbt";
    auto const first_run = [this] {
        start({"-s", "demo.scn", "-v", "ghostview"});
        // "clock_ticker" logs the weather cell every 10 s of simulation time
        ASSERT_TRUE(run_until([] { return last_logged_fog_end(latest_run_lines()) > 0.0; }, 300));
    };
    ASSERT_NO_FATAL_FAILURE(first_run());
    auto const first = geometry_of(*simulation::region);
    auto const first_fog_end = last_logged_fog_end(latest_run_lines());
    ASSERT_TRUE(fs::exists(cache));
    auto const written = file_stamp::of(cache);
    post(quitsimulation, 0.0);
    run_until([] { return false; }, 30);
    ASSERT_TRUE(ended);
    global_application().shut_down();
    started = false;

    // The second run starts up again in this process. Station a moves 10 m in the text first:
    // geometry read from the text instead of the cache would show it.
    auto const scenario = scratch.path() / "scenery" / "demo.scn";
    auto text = test_support::read_file(scenario);
    auto const origin = text.find("origin 0 0 300");
    ASSERT_NE(origin, std::string::npos);
    text.replace(origin, 14, "origin 0 0 310");
    scratch.write("scenery/demo.scn", text);

    start({"-s", "demo.scn", "-v", "ghostview"});
    auto const second = geometry_of(*simulation::region);
    EXPECT_EQ(second.shapes, first.shapes);
    EXPECT_EQ(second.shape_vertices, first.shape_vertices);
    EXPECT_EQ(second.lines, first.lines);
    EXPECT_EQ(second.line_vertices, first.line_vertices);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(second.position_sum[axis], first.position_sum[axis], 0.5) << axis;
    }
    EXPECT_TRUE(file_stamp::of(cache) == written) << "the cache was written again";
    // the models come back, the shelters stay baked
    EXPECT_EQ(simulation::model_registry.size(), demo_models);

    ASSERT_TRUE(run_until([] { return last_logged_fog_end(latest_run_lines()) > 0.0; }, 300));
    auto const second_fog_end = last_logged_fog_end(latest_run_lines());
    EXPECT_GE(first_fog_end, 2000.0);
    EXPECT_LE(first_fog_end, 3000.0);
    EXPECT_EQ(second_fog_end, first_fog_end);
}

TEST_F(driving_e2e_world, a_large_scenery_loads_in_slices_with_rising_progress)
{
    test_support::write_generated_scenery(scratch.path(), "generated", std::size_t{20} << 20);
    // A slice ends by the clock: one that moves 40 us per reading ends it after 5000 readings (one
    // per keyword), in every build and however fast the machine reads.
    auto &serializer = simulation::global_state().serializer;
    auto const clock = serializer.slice_clock;
    serializer.slice_clock = [now = std::chrono::steady_clock::time_point{}]() mutable {
        return now += std::chrono::microseconds(40);
    };
    struct restore {
        std::function<void()> action;
        ~restore() { action(); }
    } const restored{[&serializer, clock] { serializer.slice_clock = clock; }};
    ASSERT_NO_FATAL_FAILURE(launch({"-s", "generated.scn", "-v", "ghostview"}));
    auto const *loader = global_application().mode_slot(mode_index::scenarioloader);
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(loader->gui(), nullptr);

    // The loader's GUI layer holds the last pair handed to show_progress, as fractions.
    std::vector<glm::vec2> shown;
    int loading_frames = 0;
    auto const driving = [&] {
        if (mode_on_top(mode_index::scenarioloader)) {
            ++loading_frames;
            shown.push_back(loader->gui()->progress);
        }
        return driving_on_top() && simulation::is_ready;
    };
    ASSERT_TRUE(run_until(driving, 100000)) << log();

    EXPECT_GE(loading_frames, 3);
    ASSERT_FALSE(shown.empty());
    EXPECT_GT(shown.back().y, 0.f); // the display is up while loading
    // The total adds the open include's share to the own position, so it starts again with every
    // include; the own position only moves on.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_GE(shown[i].y, shown[i].x);
        EXPECT_LE(shown[i].x, 1.f);
        EXPECT_LE(shown[i].y, 1.f);
        if (i > 0) {
            EXPECT_GE(shown[i].x, shown[i - 1].x);
        }
    }
    EXPECT_EQ(occurrences(log(), "Scenario loading time: "), 1u);
}

TEST_F(driving_e2e_world, ghostview_entry_posts_no_vehicle_entry_and_a_slow_load_is_no_step)
{
    // One load slice that takes over a second.
    auto &serializer = simulation::global_state().serializer;
    auto const clock = serializer.slice_clock;
    bool slept = false;
    serializer.slice_clock = [&clock, &slept] {
        if (!slept) {
            slept = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        }
        return clock();
    };
    struct restore {
        std::function<void()> action;
        ~restore() { action(); }
    } const restored{[&serializer, clock] { serializer.slice_clock = clock; }};

    ASSERT_NO_FATAL_FAILURE(launch({"-s", "demo.scn", "-v", "ghostview"}));
    ASSERT_TRUE(run_until([] { return driving_on_top(); }, 600)) << log();
    // Entered, and not updated yet: whatever the entry posted still waits for the exchange.
    ASSERT_FALSE(simulation::is_ready);
    EXPECT_TRUE(free_fly);
    for (auto const &[recipient, queue] : global_command_bus().take_pending()) {
        for (auto const &packet : queue) {
            EXPECT_NE(packet.command, entervehicle) << "recipient " << recipient;
        }
    }

    ASSERT_TRUE(runner->step());
    ASSERT_TRUE(simulation::is_ready);
    EXPECT_TRUE(simulation_started);
    // The step is one frame's real time, sped up by "timespeed"; the second-long slice is not in it.
    EXPECT_LT(timer_real_delta(), 0.1);
    EXPECT_LT(timer_delta(), 0.1 * global_settings().time_speed);
    // at least the slept second; a loaded machine may take longer
    EXPECT_TRUE(std::regex_search(log(), std::regex("Scenario loading time: [1-9][0-9]* seconds"))) << log();
}

} // namespace
