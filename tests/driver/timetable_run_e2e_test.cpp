// End to end: a timetabled AI train on the demo line keeps its stops, passes and departure times from sta to stb.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/timer.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "scene/track.h"
#include "scripting/python_value_set.h"
#include "simulation/scenario_clock.h"
#include "simulation/vehicle_registry.h"
#include "tests/support/driving_e2e_support.h"
#include "vehicle/dynamic_object.h"

namespace {

namespace fs = std::filesystem;

// Runs the whole simulator in fixed steps of half a simulated second and judges the drive from
// what was recorded. After each step a sample of the locomotive, its driver and the clock is
// stored; once the loop ends, the checks search these samples and the log for stands, departures
// and progress lines. The first test follows a four-station timetable to its end, the second a
// two-station one with joined ends and the five minutes after it. State that the end of the route
// clears has to be captured during the loop.
constexpr double frame_time = 0.5;
constexpr char const *loco_name = "tt_loco";
constexpr char const *train_number = "91234";

// For example 12:05:00 gives 43500. There is no day in it, so comparisons hold only within one
// day.
int clock_seconds(int hour, int minute, int second) { return hour * 3600 + minute * 60 + second; }

// One frame's sample of the locomotive, its driver and the timetable.
struct sample {
    int clock = 0; // seconds of the day
    double speed = 0.0;
    double odometer = 0.0;
    std::string track;
    // The front axle's distance on the track named in track, so it means nothing without that
    // name.
    double place = 0.0;
    glm::dvec3 front{0.0}; // the locomotive's front end
    int order = 0;
    // Counts from 1. It names the stop the train stands at until the departure, then moves on to
    // the next one.
    int station_index = 0;
    std::string next_station;
};

// The stop points of tt_run.scn: station, stop point, and the timetable's arrival before which the
// train must stand there.
struct stop_place {
    char const *station;
    // Only z is compared: the train starts near z 430 and both stops lie at larger values.
    glm::dvec3 point;
    int arrival;
};

class timetable_run_e2e : public test_support::driving_e2e_fixture {
protected:
    std::string profile_lines() const override
    {
        // The fixed random seed keeps the run repeatable from one execution to the next.
        return test_support::default_profile_lines() + "\nrandomseed 42\ndebuglog 9\n" +
               test_support::light_render_lines;
    }
    void SetUp() override
    {
        // Has to come first, because copy_file below creates no folders and throws if the target
        // folder is missing.
        driving_e2e_fixture::SetUp();
        // Makes OpenAL Soft use its null output, so the run needs no sound device. It must be set
        // before the simulator opens its audio.
        setenv("ALSOFT_DRIVERS", "null", 1);
        fs::path const data = fs::path(ZQ_TEST_DIR) / "data";
        for (auto const *name : {"tt_run.scn", "tt_demo.txt", "tt_joined.scn", "tt_two.txt"}) {
            fs::copy_file(data / name, scratch.path() / "scenery" / name);
        }
        for (auto const *name : {"tt_car.fiz", "tt_car.mmd"}) {
            fs::copy_file(data / name, scratch.path() / "dynamic" / "demo" / name);
        }
        // Every frame now advances the simulation by the same step however long it takes to
        // compute, which lets the frame limits below be read as simulated time.
        timer_set_delta_override(frame_time);
    }
    void TearDown() override
    {
        trace_on_failure();
        // Takes the override back so that later tests in the same process do not run on this step.
        timer_set_delta_override(-1.0);
        driving_e2e_fixture::TearDown();
    }

    // The scenario in ghost view, with its timetabled locomotive and that one's driver.
    void start_train(char const *scenario)
    {
        // A fatal failure inside a helper only returns from that helper, so this wrapper is needed
        // here and again around start_train in the tests.
        ASSERT_NO_FATAL_FAILURE(start({"-s", scenario, "-v", "ghostview"}));
        loco = simulation::vehicles().find(loco_name);
        ASSERT_NE(loco, nullptr);
        ASSERT_NE(loco->Driver, nullptr);
    }

    sample take(TDynamicObject const &loco, TAutoDriver const &driver) const
    {
        sample s;
        s.clock = clock_seconds(scenario_clock::hour, scenario_clock::minute, scenario_clock::second);
        s.speed = loco.Physics->SpeedKmh;
        s.odometer = loco.Physics->Odometer;
        // The axle may have no track; the name is then empty and matches none of the track checks.
        s.track = loco.AxleFront.Track != nullptr ? loco.AxleFront.Track->name : std::string();
        s.place = loco.AxleFront.Distance;
        s.front = loco.EndPoints[0];
        s.order = driver.CurrentOrder();
        s.station_index = driver.StationIndex();
        s.next_station = driver.Timetable().NextStationName();
        return s;
    }

    // On a failure: one line per 20 simulated seconds, to see where the run went.
    void trace_on_failure() const
    {
        if (!HasFailure()) {
            return;
        }
        int next = 0;
        for (auto const &s : samples) {
            if (s.clock < next) {
                continue;
            }
            // A sample at 12:00:00 prints and sets the mark to 12:00:20, so the samples in between
            // are skipped.
            next = s.clock + 20;
            std::printf("%02d:%02d:%02d %6.1f km/h  %-10s %7.1f m  order %3d  station %d (%s)\n", s.clock / 3600,
                        s.clock / 60 % 60, s.clock % 60, s.speed, s.track.c_str(), s.place, s.order, s.station_index,
                        s.next_station.c_str());
        }
    }

    std::vector<sample> samples;
    TDynamicObject *loco = nullptr;
};

// A NaN makes comparisons such as speed > 0.5 quietly false, so the other checks could miss it;
// this one looks for it directly.
bool finite(sample const &s)
{
    return std::isfinite(s.speed) && std::isfinite(s.odometer) && std::isfinite(s.place) && std::isfinite(s.front.x) &&
           std::isfinite(s.front.y) && std::isfinite(s.front.z);
}

// The first sample from `from` on that holds the test.
template <class Test> std::optional<std::size_t> first(std::vector<sample> const &all, std::size_t from, Test test)
{
    // The sample at from itself is included. Nothing found, or a start past the end, gives an
    // empty optional, which callers must test before using it as an index.
    for (std::size_t i = from; i < all.size(); ++i) {
        if (test(all[i])) {
            return i;
        }
    }
    return std::nullopt;
}

TEST_F(timetable_run_e2e, keeps_stops_passes_and_departure_times_from_sta_to_stb)
{
    ASSERT_NO_FATAL_FAILURE(start_train("tt_run.scn"));
    auto &driver = *loco->Driver;

    // 1. the timetable is read
    EXPECT_EQ(test_support::occurrences(log(), std::string("New timetable for ") + loco_name + ": tt_demo"), 1u);
    EXPECT_EQ(test_support::occurrences(log(), "Cannot load timetable file"), 0u);
    EXPECT_EQ(driver.StationCount(), 4);
    EXPECT_EQ(driver.Timetable().TrainName, train_number);
    EXPECT_EQ(driver.Relation(), "sta - stb");
    double const start_front_z = loco->EndPoints[0].z;
    EXPECT_NEAR(start_front_z, 430.0, 5.0) << "the sta stop point lies 50 m ahead";

    // 5. the timetable's state while the train stands at stm
    std::optional<double> margin_at_stm;
    std::optional<int> stand_at_stm;
    python_value_set exported;
    bool exported_at_stm = false;

    int const end_of_run = clock_seconds(12, 12, 0);
    bool running = true;
    // The limit of 3200 frames is 1600 simulated seconds. If the clock does not reach 12:12 by
    // then, running stays true and the assertion after the loop fails.
    for (int frame = 0; frame < 3200 && running; ++frame) {
        ASSERT_TRUE(runner->step()) << "the main loop ended";
        samples.push_back(take(*loco, driver));
        auto const &s = samples.back();
        // Standing at the third stop, with the clock strictly between 12:01 and the departure at
        // 12:05.
        if (s.station_index == 3 && s.speed == 0.0 && s.clock > clock_seconds(12, 1, 0) &&
            s.clock < clock_seconds(12, 5, 0)) {
            if (!stand_at_stm) {
                stand_at_stm = s.clock;
            }
            if (!exported_at_stm) {
                // Exported during the stand, since the end of the route empties the timetable. The
                // margin is taken in the same frame as stand_at_stm, so the two can be compared
                // later.
                driver.Timetable().ExportValues(exported);
                margin_at_stm = driver.Timetable().DepartureMargin();
                exported_at_stm = true;
            }
        }
        running = s.clock < end_of_run;
    }
    ASSERT_FALSE(running) << "the run reached 12:12";
    auto const text = log();

    // 2. the progress lines, in order, each once
    std::string const prefix = std::string(loco_name) + " as " + train_number + ": at ";
    auto const lines = test_support::lines_of(text);
    auto const find_line = [&](auto const &matches) -> std::optional<std::size_t> {
        std::optional<std::size_t> found;
        // Goes on after a match so that a second one is reported; the index returned is then that
        // of the last match.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (matches(lines[i])) {
                EXPECT_FALSE(found.has_value()) << "twice: " << lines[i];
                found = i;
            }
        }
        return found;
    };
    auto const minute_line = [&](std::string const &what, int low, int high) {
        // The returned lambda outlives this call, so the parameters are captured by value; prefix
        // belongs to the test body and can stay a reference.
        return [&, what, low, high](std::string const &line) {
            for (int m = low; m <= high; ++m) {
                // Compares only the end of the line, whatever stands before the prefix. The minute
                // has no leading zero, so 12:05 is looked for as "12:5".
                if (line.ends_with(prefix + "12:" + std::to_string(m) + " " + what)) {
                    return true;
                }
            }
            return false;
        };
    };
    auto const next_lp = find_line(minute_line("next lp", 0, 0));
    auto const passed_lp = find_line(minute_line("passed lp", 0, 4));
    auto const next_stb = find_line(minute_line("next stb", 5, 5));
    auto const end_line = find_line(minute_line("end of route.", 0, 9));
    // Checked before the optionals are dereferenced in the order checks.
    ASSERT_TRUE(next_lp && passed_lp && next_stb && end_line) << text;
    EXPECT_LT(*next_lp, *passed_lp);
    EXPECT_LT(*passed_lp, *next_stb);
    EXPECT_LT(*next_stb, *end_line);

    // 3. departures on time from a stand
    for (auto const &[from, departure] : {std::pair{1, clock_seconds(12, 0, 0)}, std::pair{3, clock_seconds(12, 5, 0)}}) {
        SCOPED_TRACE(from);
        auto const moved_on = first(samples, 0, [from](sample const &s) { return s.station_index == from + 1; });
        ASSERT_TRUE(moved_on);
        EXPECT_GE(samples[*moved_on].clock, departure);
        EXPECT_LE(samples[*moved_on].clock, departure + 3);
        auto const stood = first(samples, 0, [from](sample const &s) { return s.station_index == from && s.speed == 0.0; });
        ASSERT_TRUE(stood);
        // Covers every sample from the first stand to the change of index, so a short roll between
        // them would show.
        for (std::size_t i = *stood; i < *moved_on; ++i) {
            ASSERT_EQ(samples[i].speed, 0.0) << "stands until the departure, sample " << i;
        }
        auto const rolling = first(samples, *stood, [](sample const &s) { return s.speed > 0.5; });
        ASSERT_TRUE(rolling);
        EXPECT_GE(samples[*rolling].clock, departure);
        EXPECT_LE(samples[*rolling].clock, departure + 30);
    }

    // 4. stops in place, before the arrival time
    for (auto const &stop : {stop_place{"stm", {0.0, 0.0, 1730.0}, clock_seconds(12, 4, 0)},
                             stop_place{"stb", {215.355746, 0.0, 3680.0}, clock_seconds(12, 9, 0)}}) {
        SCOPED_TRACE(stop.station);
        int const index = std::string(stop.station) == "stm" ? 3 : 4;
        // stb's index is set while the train still stands at stm, and the end of route resets it at
        // the stand: the stop is the first stand after the train has run on that index
        auto const running = first(samples, 0, [index](sample const &s) { return s.station_index == index && s.speed > 0.5; });
        ASSERT_TRUE(running);
        auto const stand = first(samples, *running, [](sample const &s) { return s.speed == 0.0; });
        ASSERT_TRUE(stand);
        EXPECT_LT(samples[*stand].clock, stop.arrival);
        // Positive while the front end has not reached the stop point: a front at z 1700 would be
        // 30 m short of stm's 1730. Zero is allowed, running past is not.
        double const short_of_point = stop.point.z - samples[*stand].front.z;
        EXPECT_GE(short_of_point, 0.0);
        EXPECT_LE(short_of_point, 152.0);
    }

    // 5. the timetable's state at stm
    ASSERT_TRUE(exported_at_stm && stand_at_stm);
    double const minutes_left = (clock_seconds(12, 5, 0) - *stand_at_stm) / 60.0;
    // For a stand from 12:03:30 the margin must be 1.5 minutes, give or take 0.1. With a minute or
    // less left it is not compared.
    if (minutes_left > 1.0) {
        EXPECT_NEAR(*margin_at_stm, minutes_left, 0.1);
    }
    EXPECT_EQ(exported.texts.size() + exported.floats.size() + exported.ints.size(), 47u);
    auto const value = [](auto const &list, std::string const &key) {
        for (auto const &[name, v] : list) {
            if (name == key) {
                return std::optional{v};
            }
        }
        // A missing key gives an empty optional, so the comparison fails without reading anything.
        // The list is only named inside decltype, so it may be empty.
        return std::optional<std::decay_t<decltype(list.front().second)>>{};
    };
    EXPECT_EQ(value(exported.ints, "train_stationindex"), 3);
    EXPECT_EQ(value(exported.ints, "train_stationcount"), 4);
    EXPECT_EQ(value(exported.texts, "train_station3_name"), "stm");
    EXPECT_EQ(value(exported.ints, "train_station3_dh"), 12);
    EXPECT_EQ(value(exported.floats, "train_station3_dm"), 5.0);
    EXPECT_EQ(value(exported.texts, "trainnumber"), train_number);

    // 6. after the end of route
    EXPECT_EQ(driver.Timetable().TrainName, "none");
    EXPECT_EQ(driver.Timetable().stop_count, 0);
    // The direction bit is masked out, so the order passes with or without a pending change of
    // direction.
    EXPECT_EQ(driver.CurrentOrder() & ~driver_order::change_direction, driver_order::shunt);
    EXPECT_TRUE(std::none_of(samples.begin(), samples.end(), [](sample const &s) { return s.track == "*buf_b" || s.track == "buf_b"; }));
    EXPECT_EQ(samples.back().speed, 0.0) << "stands at the end of the run";

    // 7. a clean run
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_EQ(test_support::occurrences(text, "detected switch change"), 0u);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), finite));
}

TEST_F(timetable_run_e2e, a_train_with_joined_ends_stands_at_its_last_stop_once_its_timetable_ends)
{
    ASSERT_NO_FATAL_FAILURE(start_train("tt_joined.scn"));
    auto &driver = *loco->Driver;
    ASSERT_EQ(driver.StationCount(), 2);
    EXPECT_NE(driver.Flags & driver_flag::controlled_ends, 0) << "control couplings join both ends";

    constexpr int five_minutes = static_cast<int>(300.0 / frame_time);
    std::optional<std::size_t> ended;
    // Runs until 600 samples, five minutes at this step, exist from the one where the timetable
    // ended, counting that one. If it does not end within 4000 frames, the assertion below fails.
    for (int frame = 0; frame < 4000 && (!ended || samples.size() < *ended + five_minutes); ++frame) {
        ASSERT_TRUE(runner->step()) << "the main loop ended";
        samples.push_back(take(*loco, driver));
        if (!ended && driver.Timetable().TrainName == "none") {
            // The index of the first sample taken with the timetable gone; all later checks start
            // from it.
            ended = samples.size() - 1;
        }
    }
    ASSERT_TRUE(ended) << "the timetable ran to its end";
    ASSERT_GE(samples.size(), *ended + five_minutes);

    // it ended standing at stb's stop point and stays there
    auto const &last_stop = samples[*ended];
    double const short_of_point = 3680.0 - last_stop.front.z;
    EXPECT_GE(short_of_point, 0.0);
    EXPECT_LE(short_of_point, 152.0);
    for (std::size_t i = *ended; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i].speed, 0.0) << "stands after the end of its timetable, sample " << i;
    }
    // Compares the distance run as well as the speed, so slow creeping after the end would also be
    // noticed.
    EXPECT_LT(std::abs(samples.back().odometer - last_stop.odometer), 0.01);
    EXPECT_TRUE(std::none_of(samples.begin(), samples.end(), [](sample const &s) { return s.track == "*buf_b" || s.track == "buf_b"; }));
    EXPECT_EQ(driver.CurrentOrder(), driver_order::wait_for_orders);
    EXPECT_TRUE(errors().empty()) << errors().front();
}

} // namespace
