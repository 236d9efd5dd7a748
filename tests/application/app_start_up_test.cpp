// Start-up pieces without a window: command line, monitor names, data tables, seeds, time stamp, focus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "application/data_tables.h"
#include "audio/sound_overrides.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "gfx/gfx_renderer.h"

namespace {

// Checks the start-up steps that need no window, mostly by running one on a local sim_application
// over a scratch directory. Results are read from the global settings, the logs, captured standard
// output or the mode stack. Settings, command bus, data tables, time zone and renderer belong to
// the process, so the cases set, drain or restore what they depend on.
struct command_line_case {
    std::vector<char const *> arguments; // after argv[0]
    int result;
    std::string sceneryfile;
    std::string humanctrlvehicle;
};

TEST(command_line, options_and_usage) {
    // Supplies the expected vehicle name where no "-v" value is given, so the table doesn't repeat
    // the default.
    sim_settings const defaults;
    // Values are lowercased while option letters must match exactly, so "-S" is refused. An option
    // at the end without its value is accepted and changes nothing: "-v x -v" keeps "x".
    std::vector<command_line_case> const cases{
        {{"-s", "Demo.SCN"}, 0, "demo.scn", defaults.humanctrlvehicle},
        {{"-v", "ABC"}, 0, "", "abc"},
        {{"-s"}, 0, "", defaults.humanctrlvehicle},
        {{"-v", "x", "-v"}, 0, "", "x"},
        {{"-s", "a.scn", "-v", "b", "-s"}, 0, "a.scn", "b"}, // six words, the second not "-e3d"
        {{"-S", "demo.scn"}, -1, "", defaults.humanctrlvehicle},
        {{"-sx"}, -1, "", defaults.humanctrlvehicle},
        {{"-x", "-s", "late.scn"}, -1, "", defaults.humanctrlvehicle}, // the walk stops at "-x"
    };
    for (auto const &row : cases) {
        // Made anew for each row, since the expected values leave no room for settings from the
        // row before.
        app_test::logged_scratch scratch;
        // The first word is the program's name, which the parser doesn't treat as an option.
        std::vector<char const *> argv{"zq41"};
        argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
        sim_application application;
        // Capturing begins just before the call and ends right after it, so printed holds what the
        // parser wrote.
        testing::internal::CaptureStdout();
        int const result = application.parse_command_line(static_cast<int>(argv.size()), argv.data());
        std::string const printed = testing::internal::GetCapturedStdout();
        std::string const label = row.arguments.empty() ? "" : row.arguments.front();

        EXPECT_EQ(result, row.result) << label;
        EXPECT_EQ(global_settings().sceneryfile, row.sceneryfile) << label;
        EXPECT_EQ(global_settings().humanctrlvehicle, row.humanctrlvehicle) << label;
        if (row.result == 0) {
            EXPECT_EQ(printed, "") << label;
            EXPECT_EQ(application.exit_code(), exit_code::success) << label;
        } else {
            EXPECT_EQ(printed, "usage: zq41 [-s sceneryfilepath] [-v vehiclename]\n") << label;
            EXPECT_EQ(application.exit_code(), exit_code::usage) << label;
        }
    }
}

TEST(command_line, reads_the_settings_file_first_and_sets_the_version_text) {
    app_test::logged_scratch scratch;
    // The file sets both values and the command line just one: the scenery must survive from the
    // file, while "CMD" replaces "filecar" and is lowercased.
    scratch.scratch().write("zq41.ini", "sceneryfile fromfile.scn\nhumanctrlvehicle filecar\n");
    sim_application application;
    char const *argv[] = {"zq41", "-v", "CMD"};
    ASSERT_EQ(application.parse_command_line(3, argv), 0);
    EXPECT_EQ(global_settings().sceneryfile, "fromfile.scn");
    EXPECT_EQ(global_settings().humanctrlvehicle, "cmd");
    EXPECT_TRUE(global_settings().version_text.starts_with("ZQ41 (")) << global_settings().version_text;
    EXPECT_NE(global_settings().version_text.find("), (unknown) (committed at "), std::string::npos);
}

TEST(command_line, a_bad_word_ends_start_up_before_the_logs_of_the_last_run_are_touched) {
    app_test::logged_scratch scratch;
    // Marker texts in both logs; opening either for a new run would replace or extend them.
    scratch.scratch().write("log.txt", "the last run\n");
    scratch.scratch().write("errors.txt", "its error\n");
    sim_application application;
    char const *argv[] = {"zq41", "-x"};
    testing::internal::CaptureStdout();
    EXPECT_EQ(application.start_up(2, argv), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "usage: zq41 [-s sceneryfilepath] [-v vehiclename]\n");
    EXPECT_EQ(application.exit_code(), exit_code::usage);
    EXPECT_EQ(scratch.log(), "the last run\n");
    EXPECT_EQ(scratch.errors(), "its error\n");
    // The logs directory must not have been created either, so parsing comes before all log
    // set-up.
    EXPECT_FALSE(std::filesystem::exists(scratch.scratch().path() / "logs"));
}

TEST(monitors, name_has_underscores_and_the_position) {
    EXPECT_EQ(sim_application::monitor_name("Generic PnP Monitor", 1920, 0), "Generic_PnP_Monitor:1920,0");
    // An empty name still gives the colon and position, and a monitor left of the primary one has
    // a negative x.
    EXPECT_EQ(sim_application::monitor_name("", -1280, 24), ":-1280,24");
}

// The tables are the process's own: each case leaves them empty, as a fresh process has them.
class data_tables : public ::testing::Test {
protected:
    void TearDown() override {
        load_weight_table().clear();
        sound_overrides().clear();
    }
};

TEST_F(data_tables, load_weights_first_entry_wins_and_a_missing_value_weighs_nothing) {
    app_test::logged_scratch scratch;
    std::filesystem::create_directories(scratch.scratch().path() / "data");
    // The weights are read from data/ under the scratch directory, so the fixture is copied there
    // under the same file name.
    std::filesystem::copy_file(std::filesystem::path(ZQ_TEST_DIR) / "fixtures/data/load_weights.txt",
                               scratch.scratch().path() / "data/load_weights.txt");
    scratch.scratch().write("data/sound_overrides.txt", "// none\nhorn sounds/horn2.wav\n");
    sim_application application;
    EXPECT_EQ(application.load_data_tables(), 0);

    auto const &weights = load_weight_table();
    // The exact size shows that a repeated name adds no second entry.
    EXPECT_EQ(weights.size(), 2u);
    // at() throws for a missing key; the assertion ends the test with a clear message first.
    ASSERT_TRUE(weights.contains("coal"));
    EXPECT_EQ(weights.at("coal"), 1200.f);
    ASSERT_TRUE(weights.contains("sand"));
    // An entry without a value stays in the table with weight 0 and isn't dropped.
    EXPECT_EQ(weights.at("sand"), 0.f);
}

TEST_F(data_tables, missing_files_give_empty_tables) {
    app_test::logged_scratch scratch;
    sim_application application;
    // A missing table file is no start-up error: the result is 0, as with the files present.
    EXPECT_EQ(application.load_data_tables(), 0);
    EXPECT_TRUE(load_weight_table().empty());
}

TEST(starting_timestamp, is_local_wall_clock_time) {
    struct zone_case {
        // In POSIX "Etc" names the sign is reversed, so Etc/GMT-2 lies two hours ahead of UTC.
        char const *zone;
        std::int64_t utc; // seconds since the epoch
        std::int64_t offset;
    };
    std::vector<zone_case> const cases{
        {"Etc/GMT-2", 1718667000, 7200},     // 2024-06-17 23:30 UTC, already the next day locally
        {"UTC", 1718667000, 0},
        {"Europe/Warsaw", 1718667000, 7200}, // summer time
        {"Europe/Warsaw", 1705361400, 3600}, // 2024-01-15 23:30 UTC, winter
    };
    for (auto const &row : cases) {
        setenv("TZ", row.zone, 1);
        // Makes the C library take up the changed TZ before the next conversion.
        tzset();
        // The result is the local clock reading counted as if it were UTC: 1718667000 in Warsaw in
        // summer gives 1718667000 + 7200 = 1718674200.
        EXPECT_EQ(local_starting_timestamp(row.utc), row.utc + row.offset) << row.zone;
    }
    // Repeats the check for the present moment in a zone without summer time, so the offset is
    // 7200 on any day the test runs.
    setenv("TZ", "Etc/GMT-2", 1);
    tzset();
    std::int64_t const now = std::time(nullptr);
    EXPECT_EQ(local_starting_timestamp(now), now + 7200);
    // Removes the zone set here, so later tests run in the system's own.
    unsetenv("TZ");
    tzset();
}

TEST(simulation_seed, a_zero_seed_is_drawn_and_stored) {
    app_test::logged_scratch scratch;
    // Zero stands for "no seed given" and asks for one to be drawn.
    global_settings().randomseed = 0;
    sim_application application;
    application.seed_simulation();
    auto &settings = global_settings();
    EXPECT_NE(settings.randomseed, 0u);
    EXPECT_TRUE(settings.seed_ready);
    // A fresh engine with the stored seed must give the same first number, which shows that the
    // stored seed is the one used and that nothing has been drawn from the engine yet.
    std::mt19937 expected(settings.randomseed);
    EXPECT_EQ(settings.simulation_random_engine(), expected());
}

TEST(simulation_seed, a_configured_seed_is_used) {
    app_test::logged_scratch scratch;
    global_settings().randomseed = 1234;
    sim_application application;
    application.seed_simulation();
    // The same comparison with the seed known beforehand; here it must also come through
    // unchanged.
    std::mt19937 expected(1234);
    EXPECT_EQ(global_settings().randomseed, 1234u);
    EXPECT_EQ(global_settings().simulation_random_engine(), expected());
}

TEST(networking, without_a_scenery_file_start_up_fails) {
    app_test::logged_scratch scratch;
    // A client is configured but sceneryfile isn't set, a combination that would need the
    // launcher.
    global_settings().network_client = std::make_pair(std::string("tcp"), std::string("127.0.0.1:7424"));
    sim_application application;
    app_test::fake_mode_factory modes;
    application.set_mode_factory(modes.factory());

    EXPECT_EQ(application.prepare_networking(), -1);
    EXPECT_NE(scratch.errors().find("launcher mode is currently not supported in network mode"), std::string::npos);
    // The refusal comes before any mode is entered or the seed is marked ready.
    EXPECT_TRUE(application.mode_stack().empty());
    EXPECT_FALSE(global_settings().seed_ready);
}

TEST(networking, a_client_waits_for_the_hello_in_the_scenario_loader) {
    app_test::logged_scratch scratch;
    auto &settings = global_settings();
    settings.sceneryfile = "demo.scn";
    settings.network_client = std::make_pair(std::string("tcp"), std::string("127.0.0.1:7424"));
    sim_application application;
    app_test::fake_mode_factory modes;
    application.set_mode_factory(modes.factory());

    EXPECT_EQ(application.prepare_networking(), 0);
    // The client goes straight to the loader, which then waits, because seed_ready is still false.
    EXPECT_EQ(application.mode_stack(), std::deque<int>{mode_index::scenarioloader});
    EXPECT_NE(application.network(), nullptr);
    EXPECT_FALSE(settings.seed_ready); // the seed comes with the server's hello
}

TEST(networking, a_client_that_cannot_be_made_fails_start_up) {
    struct row {
        char const *backend;
        char const *address;
        char const *error;
    };
    // The first row fails on the backend's name. The second has a valid backend and fails on the
    // address, since a host name isn't accepted in place of a numeric one.
    for (auto const &case_ : {row{"udp", "127.0.0.1:7424", "net: unknown backend: udp"},
                              row{"tcp", "localhost:7424", "net: failed to open \"localhost:7424\": bad address"}}) {
        // A new scratch per row, so an error found in the log comes from this row.
        app_test::logged_scratch scratch;
        auto &settings = global_settings();
        settings.sceneryfile = "demo.scn";
        settings.network_client = std::make_pair(std::string(case_.backend), std::string(case_.address));
        sim_application application;
        app_test::fake_mode_factory modes;
        application.set_mode_factory(modes.factory());

        EXPECT_EQ(application.prepare_networking(), -1) << case_.backend;
        EXPECT_NE(scratch.errors().find(case_.error), std::string::npos) << case_.error;
    }
}

TEST(networking, a_plain_start_enters_the_launcher_and_seeds) {
    app_test::logged_scratch scratch;
    // No scenery and no network are set, so start-up takes the launcher path and seeds at once,
    // unlike the client above.
    global_settings().randomseed = 99;
    sim_application application;
    app_test::fake_mode_factory modes;
    application.set_mode_factory(modes.factory());

    EXPECT_EQ(application.prepare_networking(), 0);
    EXPECT_EQ(application.mode_stack(), std::deque<int>{mode_index::launcher});
    EXPECT_EQ(application.network(), nullptr);
    EXPECT_TRUE(global_settings().seed_ready);
}

// The packets the focus callback left for the simulation.
std::deque<command_packet> simulation_packets() {
    // Taking the packets empties the bus, so a second call returns just what was posted in
    // between.
    auto pending = global_command_bus().take_pending();
    auto const found = pending.find(recipient_kind::simulation);
    // The bus may hold no entry for the simulation; that counts as an empty queue.
    return found == pending.end() ? std::deque<command_packet>{} : found->second;
}

TEST(focus_callback, posts_focuspauseset_only_with_inactivepause) {
    app_test::logged_scratch scratch;
    // Leftovers from earlier tests would break the exact count of two.
    global_command_bus().take_pending();
    global_settings().inactivepause = true;
    // GLFW passes 1 when the window gains focus and 0 when it loses it; param1 carries the same
    // value on.
    sim_application::on_glfw_focus(nullptr, 1);
    sim_application::on_glfw_focus(nullptr, 0);
    auto const packets = simulation_packets();
    // An assertion, because the code below indexes both packets.
    ASSERT_EQ(packets.size(), 2u);
    for (auto const &packet : packets) {
        EXPECT_EQ(find_command(packet.command)->name, "focuspauseset");
        EXPECT_EQ(packet.action, command_action::press);
        EXPECT_EQ(packet.param2, 0.0);
    }
    EXPECT_EQ(packets[0].param1, 1.0);
    EXPECT_EQ(packets[1].param1, 0.0);

    // With the setting off even a lost focus must post nothing.
    global_settings().inactivepause = false;
    sim_application::on_glfw_focus(nullptr, 0);
    EXPECT_TRUE(simulation_packets().empty());
}

TEST(cursor_callback, stores_whole_saturated_pixels) {
    app_test::logged_scratch scratch;
    // 12.75 is cut to 12, not rounded to 13, and 1e12 doesn't fit an int, so it is held at the
    // largest one.
    sim_application::on_glfw_cursor_pos(nullptr, 12.75, 1e12);
    EXPECT_EQ(global_settings().cursor_position.x, 12.f);
    EXPECT_EQ(global_settings().cursor_position.y, static_cast<float>(std::numeric_limits<int>::max()));
}

TEST(model_conversion, non_numeric_options_do_not_throw_and_no_output_exits_with_1) {
    app_test::logged_scratch scratch;
    // the conversion installs its own headless renderer, as the one-shot program it is
    auto kept_renderer = std::move(global_renderer());
    // "fast" and "x" stand where options are expected and aren't numbers. in.t3d is never written
    // to the scratch directory, so there is nothing to convert.
    char const *argv[] = {"zq41", "-e3d", "in.t3d", "out.e3d", "fast", "x"};
    // Starts at a value other than the expected one, so the check below can't pass if the call
    // throws.
    int code = -1;
    EXPECT_NO_THROW(code = run_model_conversion(argv));
    EXPECT_EQ(code, exit_code::failure);
    EXPECT_FALSE(std::filesystem::exists(scratch.scratch().path() / "out.e3d"));
    EXPECT_EQ(global_settings().convertmodels, 0);
    EXPECT_EQ(global_settings().debuglog, 2);
    // Puts the earlier renderer back for the tests that follow; the one installed by the
    // conversion is destroyed here.
    global_renderer() = std::move(kept_renderer);
}

} // namespace
