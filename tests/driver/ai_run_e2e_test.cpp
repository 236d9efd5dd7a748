// End to end: an AI train on the demo line, prepared, sent off, slowed and stopped by memory cells on
// its tracks, or stopped by a wagon standing on its way.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/timer.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "scene/track.h"
#include "simulation/vehicle_registry.h"
#include "tests/support/driving_e2e_support.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr double frame_time = 0.2; // s of simulated time per frame
constexpr char const *loco_name = "ai_loco";
constexpr char const *obstacle_name = "ai_obstacle";

// One sample a simulated second.
struct sample {
    double time = 0.0; // s since the first sample
    double life = 0.0; // s of the driver's life, the physics log's clock
    double speed = 0.0; // km/h
    double odometer = 0.0; // km
    std::string track;
    double brake_cylinder = 0.0;
    int order = 0;
    float obstacle = 0.f;
    double gap = -1.0; // m to the wagon ahead, -1 without one
};

class ai_run_e2e : public test_support::driving_e2e_fixture {
protected:
    std::string profile_lines() const override
    {
        return "randomseed 42\nphysicslog yes\n" + std::string(test_support::light_render_lines);
    }

    void run_scenario(char const *scenario)
    {
        namespace fs = std::filesystem;
        fs::copy_file(fs::path(ZQ_TEST_DIR) / "fixtures" / scenario, scratch.path() / "scenery" / scenario,
                      fs::copy_options::overwrite_existing);
        ASSERT_NO_FATAL_FAILURE(start({"-s", scenario, "-v", "ghostview"}));
        timer_set_delta_override(frame_time);
        ASSERT_NE(simulation::vehicles().find(loco_name), nullptr);
        ASSERT_NE(loco().Driver, nullptr);
    }

    static TDynamicObject &loco() { return *simulation::vehicles().find(loco_name); }
    static TVehiclePhysics &mover() { return *loco().Physics; }
    static TAutoDriver &driver() { return *loco().Driver; }

    // Frames until the condition holds or the simulated time runs out, a sample each second.
    bool run_until(std::function<bool()> const &condition, double limit_seconds)
    {
        double const until = seconds + limit_seconds;
        while (seconds < until) {
            if (!runner->step()) {
                ended = true;
                return false;
            }
            seconds += frame;
            if (seconds + 1e-9 >= next_sample) {
                take_sample();
                next_sample += 1.0;
            }
            if (condition()) {
                return true;
            }
        }
        return false;
    }

    void take_sample()
    {
        sample s;
        s.time = seconds;
        s.life = driver().run_time;
        s.speed = mover().SpeedKmh;
        s.odometer = mover().Odometer;
        s.track = loco().AxleFront.Track != nullptr ? loco().AxleFront.Track->name : std::string();
        s.brake_cylinder = mover().BrakeCylinderPressure;
        s.order = driver().CurrentOrder();
        s.obstacle = driver().ObstacleDistance();
        if (auto *wagon = simulation::vehicles().find(obstacle_name); wagon != nullptr) {
            s.gap = mover().GapTo(*wagon->Physics);
        }
        samples.push_back(s);
    }

    double frame = frame_time;
    double seconds = 0.0;
    double next_sample = 0.0;
    std::vector<sample> samples;
};

bool finite_sample(sample const &s)
{
    return std::isfinite(s.speed) && std::isfinite(s.odometer) && std::isfinite(s.brake_cylinder);
}

TEST_F(ai_run_e2e, the_train_is_prepared_and_holds_its_commanded_speed)
{
    ASSERT_NO_FATAL_FAILURE(run_scenario("ai_run.scn"));
    double const created = seconds;

    // start: the orders at noon, then the preparation within 300 s
    ASSERT_TRUE(run_until([] { return driver().CurrentOrder() != driver_order::wait_for_orders; }, 120.0));
    ASSERT_TRUE(run_until([] { return mover().SpeedKmh > 0.5; }, 300.0)) << "hint " << driver().hints.front().id;
    EXPECT_EQ(mover().ReverserPos, 1);
    EXPECT_TRUE(mover().LineBreakerClosed);
    EXPECT_TRUE(mover().Pantographs[0].Raised || mover().Pantographs[1].Raised);
    EXPECT_EQ(mover().BrakeHandlePos, 0);
    for (auto const &hint : driver().hints) {
        EXPECT_TRUE(hint.id > 48 && hint.id != 102) << "preparation hint " << hint.id << " left";
    }
    std::string const prefix = std::string("New order for [") + loco_name + "]: ";
    std::vector<std::string> orders;
    for (auto const &line : test_support::lines_of(log())) {
        if (auto const at = line.find(prefix); at != std::string::npos) {
            orders.push_back(line.substr(at + prefix.size()));
        }
    }
    // the noon sequence, whatever the loading logged before it
    std::vector<std::string> const expected{"OrdersClear", "OrderPush: [Prepare_engine]", "OrderPush: [Obey_train]",
                                            "JumpToFirstOrder", "JumpToNextOrder"};
    auto const starts_with = [](std::string const &line, std::string const &head) {
        return line.compare(0, head.size(), head) == 0;
    };
    bool found = false;
    for (std::size_t k = 0; !found && k + expected.size() <= orders.size(); ++k) {
        found = true;
        for (std::size_t n = 0; n < expected.size(); ++n) {
            found = found && starts_with(orders[k + n], expected[n]);
        }
    }
    EXPECT_TRUE(found) << log();
    EXPECT_EQ(driver().CurrentOrder(), driver_order::obey_train);

    // speed limit: from 36 km/h on, at most 40 + 2 + 1 km/h until the next command, and above 30 km/h for a
    // minute
    ASSERT_TRUE(run_until([] { return mover().SpeedKmh >= 36.0; }, 200.0));
    std::size_t const first = samples.size();
    auto const on_mid_line = [] { return loco().AxleFront.Track != nullptr && loco().AxleFront.Track->name == "line2"; };
    ASSERT_TRUE(run_until(on_mid_line, 300.0)) << "the mid-line track";
    for (std::size_t k = first; k < samples.size(); ++k) {
        EXPECT_LE(samples[k].speed, 43.0) << "at " << samples[k].time << " s";
    }
    double const fast_from = samples[first].time;
    double const slow_from_km = mover().Odometer;
    std::size_t const slow_first = samples.size();
    run_until([] { return mover().SpeedKmh <= 30.0; }, 120.0);
    EXPECT_GE(seconds - fast_from, 60.0) << "above 30 km/h";

    // lower limit: at most 20 + 2 + 1 km/h within 400 m of the mid-line cell, then above 3 km/h as well
    auto const at_stop_cell = [] {
        return loco().AxleFront.Track != nullptr && loco().AxleFront.Track->name == "stb_head";
    };
    ASSERT_TRUE(run_until(at_stop_cell, 600.0)) << "the approach of station b";
    bool slowed = false;
    for (std::size_t k = slow_first; k < samples.size(); ++k) {
        auto const &s = samples[k];
        slowed = slowed || s.speed <= 23.0;
        if (!slowed) {
            EXPECT_LE((s.odometer - slow_from_km) * 1000.0, 400.0) << "still at " << s.speed << " km/h";
            continue;
        }
        EXPECT_LE(s.speed, 23.0) << "at " << s.time << " s";
        EXPECT_GT(s.speed, 3.0) << "at " << s.time << " s";
    }
    EXPECT_TRUE(slowed);

    // stop point: standing within 250 m, held by a brake for a minute, at least 200 m before the buffer
    double const stop_from_km = mover().Odometer;
    ASSERT_TRUE(run_until([] { return mover().SpeedKmh == 0.0; }, 300.0)) << "the stop";
    double const travelled = (mover().Odometer - stop_from_km) * 1000.0;
    EXPECT_LE(travelled, 250.0);
    constexpr double buffer_from_stop_cell = 450.0; // m from the start of stb_head to the buffer stop
    EXPECT_GE(buffer_from_stop_cell - travelled, 200.0);
    std::size_t const standing_first = samples.size();
    run_until([] { return false; }, 60.0);
    for (std::size_t k = standing_first; k < samples.size(); ++k) {
        EXPECT_EQ(samples[k].speed, 0.0) << "at " << samples[k].time << " s";
    }
    EXPECT_TRUE(mover().BrakeCylinderPressure > 0.05 || mover().IndependentBrakePos > 0.0)
        << mover().BrakeCylinderPressure;

    // clean run
    for (auto const &s : samples) {
        EXPECT_TRUE(finite_sample(s)) << "at " << s.time << " s";
    }
    for (auto const &line : errors()) {
        EXPECT_TRUE(line.empty()) << line;
    }

    // the physics log: its header, one line every 0.05 s of the driver's life, whole rows
    auto const log_text = test_support::read_file(scratch.path() / "physicslog" / (std::string(loco_name) + ".dat"));
    std::string const header = "Time[s] Velocity[m/s] Acceleration[m/ss] Coupler.Dist[m] Coupler.Force[N] "
                               "TractionForce[kN] FrictionForce[kN] BrakeForce[kN] BrakePress[MPa] PipePress[MPa] "
                               "MotorCurrent[A] MCP SCP BCP LBP Direction Command CVal1 CVal2 Security Wheelslip "
                               "EngineTemp[Deg] OilTemp[Deg] WaterTemp[Deg] WaterAuxTemp[Deg]\r\n";
    ASSERT_EQ(log_text.substr(0, header.size()), header);
    auto rows = test_support::lines_of(log_text.substr(header.size()));
    ASSERT_FALSE(rows.empty());
    auto const columns = [](std::string const &row) {
        std::size_t count = 0;
        bool in_word = false;
        for (char const c : row) {
            bool const space = c == ' ' || c == '\r' || c == '\n';
            count += !space && !in_word ? 1 : 0;
            in_word = !space;
        }
        return count;
    };
    std::size_t const header_columns = columns(header);
    for (auto const &row : rows) {
        EXPECT_EQ(columns(row), header_columns) << row;
    }
    double const life = seconds - created;
    EXPECT_NEAR(static_cast<double>(rows.size()), 20.0 * life, 0.01 * 20.0 * life);

    // its velocity column against the samples, at the row nearest in time
    std::vector<std::pair<double, double>> logged; // time, velocity
    for (auto const &row : rows) {
        std::istringstream fields(row);
        double time = 0.0;
        double velocity = 0.0;
        if (fields >> time >> velocity) {
            logged.emplace_back(time, velocity);
        }
    }
    ASSERT_FALSE(logged.empty());
    for (auto const &s : samples) {
        auto nearest = std::lower_bound(logged.begin(), logged.end(), std::make_pair(s.life, -1e300));
        if (nearest == logged.end() ||
            (nearest != logged.begin() && s.life - std::prev(nearest)->first < nearest->first - s.life)) {
            nearest = std::prev(nearest);
        }
        EXPECT_NEAR(nearest->second, s.speed / 3.6, 0.05) << "at " << s.time << " s, row of " << nearest->first << " s";
    }
}

TEST_F(ai_run_e2e, an_obstacle_is_a_stop_point_too)
{
    ASSERT_NO_FATAL_FAILURE(run_scenario("ai_obstacle.scn"));
    auto *wagon = simulation::vehicles().find(obstacle_name);
    ASSERT_NE(wagon, nullptr);
    ASSERT_EQ(wagon->Driver, nullptr);
    auto &wagon_physics = *wagon->Physics;
    for (int n = 0; n < 100 && wagon_physics.IncreaseManualBrake(1); ++n) {
    }
    ASSERT_GT(wagon_physics.HandBrakePos, 0);
    auto const gap = [&wagon_physics] { return mover().GapTo(wagon_physics); };

    ASSERT_TRUE(run_until([] { return mover().SpeedKmh > 0.5; }, 420.0)) << "the departure";
    ASSERT_TRUE(run_until([] { return driver().ObstacleDistance() < 10000.f; }, 900.0)) << "the wagon in sight";
    std::size_t const approach_first = samples.size();

    // One full physics step a frame from here: a fresh scan is set against the gaps at the two ends of
    // the frame in which it was taken, a quarter of a metre apart at most.
    frame = 0.05;
    timer_set_delta_override(frame);
    struct scan {
        float distance;
        double gap_before;
        double gap_after;
    };
    std::vector<scan> scans;
    float scanned = driver().ObstacleDistance();
    double gap_before = gap();
    ASSERT_TRUE(run_until(
        [&] {
            float const now = driver().ObstacleDistance();
            if (now != scanned && now < 100.f) {
                scans.push_back({now, gap_before, gap()});
            }
            scanned = now;
            gap_before = gap();
            return mover().SpeedKmh == 0.0;
        },
        300.0))
        << "the stop";
    std::size_t const standing_first = samples.size();
    frame = frame_time;
    timer_set_delta_override(frame);
    run_until([] { return false; }, 60.0);

    // approaching, the distance never grows; close to the wagon it is the exact gap
    ASSERT_LT(approach_first + 2, standing_first);
    for (std::size_t k = approach_first + 1; k < standing_first; ++k) {
        EXPECT_LE(samples[k].obstacle, samples[k - 1].obstacle + 1e-3f) << "at " << samples[k].time << " s";
    }
    ASSERT_FALSE(scans.empty());
    for (auto const &s : scans) {
        EXPECT_GE(s.distance, std::min(s.gap_before, s.gap_after) - 0.01) << s.gap_before << " " << s.gap_after;
        EXPECT_LE(s.distance, std::max(s.gap_before, s.gap_after) + 0.01) << s.gap_before << " " << s.gap_after;
    }
    // behind the wagon it stands, within the window, and is not set off again
    for (std::size_t k = standing_first; k < samples.size(); ++k) {
        EXPECT_EQ(samples[k].speed, 0.0) << "at " << samples[k].time << " s";
        EXPECT_NEAR(samples[k].obstacle, samples[k].gap, 0.01) << "at " << samples[k].time << " s";
    }
    EXPECT_GE(gap(), 1.0);
    EXPECT_LE(gap(), 25.0);
    EXPECT_EQ(log().find("collided"), std::string::npos);
    for (auto const &s : samples) {
        EXPECT_TRUE(finite_sample(s)) << "at " << s.time << " s";
    }
}

} // namespace
