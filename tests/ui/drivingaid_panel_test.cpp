// The driving-aid panel's three lines from a real cab, vehicle, physics and driver, and its drawn window body.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "tests/ui/driving_world.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/drivingaid_panel.h"

namespace {

// Sets fields on a real vehicle, physics and driver, then compares the text that the panel builds
// from them. Each test goes through update(), which fills text_lines from the current cab; the
// drawing tests then pass the panel through a headless probe. The helpers lines() and line() run
// the update themselves, so a test can change a field and read the result in one step. Fields keep
// their values between the checks of one test, so later checks build on earlier ones.
class drivingaid : public ui_test::driving_world {
protected:
    // Sets the baseline behind the expected texts: controllers 3 and 0 give "3+0", reverser 1
    // gives "D", and brakes 1.5 and 0.2 give "1.5+2", the second shown tenfold. The base class has
    // already built the vehicle, so train.physics() is valid here.
    drivingaid() {
        panel.is_open = true;
        auto &physics = train.physics();
        physics.MainCtrlPos = 3;
        physics.ScndCtrlPos = 0;
        physics.ReverserPos = 1;
        physics.BrakeHandlePosReal = 1.5;
        physics.IndependentBrakePos = 0.2;
    }
    std::vector<std::string> lines() {
        panel.update();
        std::vector<std::string> texts;
        for (auto const &line : panel.text_lines) {
            texts.push_back(line.text);
        }
        return texts;
    }
    // Runs a full update for the one line. An index past the end yields "(none)", so a missing
    // line fails as a text mismatch instead of reading out of range.
    std::string line(std::size_t index) {
        auto const texts = lines();
        return index < texts.size() ? texts[index] : "(none)";
    }

    drivingaid_panel panel{"Driving Aid", false};
};

TEST_F(drivingaid, collapsed_lines_hold_controllers_direction_and_brakes_in_the_text_colour) {
    EXPECT_EQ(lines(), (std::vector<std::string>{"Throttle:   3+0 D", "Brakes:   1.5+2  ", std::string(17, ' ')}));
    for (auto const &text_line : panel.text_lines) {
        EXPECT_EQ(text_line.color, global_settings().uitextcolor);
    }
}

TEST_F(drivingaid, controller_direction_and_brake_forms) {
    struct form {
        char const *what;
        std::function<void(TVehiclePhysics &)> set;
        std::string throttle;
        std::string brakes;
    };
    // With EIMCtrlType 1 the demand comes first as a percentage and the controller position moves
    // behind the plus: 0.5 reads "50+3". The percentage is cut, not rounded, so 0.009 reads 0.
    // With the integrated brake, a demand of -0.4 shows as "40.0" on the brake line while the
    // throttle stays at 0.
    std::vector<form> const forms{
        {"cruise control", [](TVehiclePhysics &p) { p.SpeedCtrlActive = true; }, "Throttle:   3+0 T", "Brakes:   1.5+2  "},
        {"neutral", [](TVehiclePhysics &p) { p.ReverserPos = 0; }, "Throttle:   3+0 N", "Brakes:   1.5+2  "},
        {"reverse", [](TVehiclePhysics &p) { p.ReverserPos = -1; }, "Throttle:   3+0 R", "Brakes:   1.5+2  "},
        {"wheel slip", [](TVehiclePhysics &p) { p.WheelSlip = true; }, "Throttle:   3+0 D", "Brakes:   1.5+2 !"},
        {"demand control", [](TVehiclePhysics &p) { p.EIMCtrlType = 1; p.EimDemand = 0.5; },
         "Throttle:  50+3 D", "Brakes:   1.5+2  "},
        {"demand below 1", [](TVehiclePhysics &p) { p.EIMCtrlType = 1; p.EimDemand = 0.009; },
         "Throttle:   0+3 D", "Brakes:   1.5+2  "},
        {"integrated brake", [](TVehiclePhysics &p) { p.EIMCtrlType = 1; p.IntegratedBrake = true; p.EimDemand = -0.4; },
         "Throttle:   0+3 D", "Brakes:  40.0+2  "},
    };
    for (auto const &case_ : forms) {
        drivingaid_panel fresh{"Driving Aid", true};
        auto &physics = train.physics();
        auto const saved_reverser = physics.ReverserPos;
        case_.set(physics);
        fresh.update();
        ASSERT_EQ(fresh.text_lines.size(), 3u) << case_.what;
        EXPECT_EQ(fresh.text_lines[0].text, case_.throttle) << case_.what;
        EXPECT_EQ(fresh.text_lines[1].text, case_.brakes) << case_.what;
        // The rows share one physics object, so their changes are undone before the next row; the
        // reverser goes back to its saved 1, the rest to off or zero.
        physics.SpeedCtrlActive = false;
        physics.ReverserPos = saved_reverser;
        physics.WheelSlip = false;
        physics.EIMCtrlType = 0;
        physics.IntegratedBrake = false;
        physics.EimDemand = 0.0;
    }
}

TEST_F(drivingaid, expanded_speed_limit_and_grade_texts) {
    panel.expand = true;
    auto &driver = train.driver();
    auto &physics = train.physics();
    physics.SpeedKmh = 59.9;
    driver.wanted_velocity = 59.9;
    EXPECT_EQ(line(0), "Throttle:   3+0 D Speed: 59 km/h (limit 59 km/h)");

    // the grade follows the vehicle's sense
    train.object.AxisFront.y = 0.0024;
    // A slope of 0.0024 is 0.24% and too small to be shown, while 0.005 below appears as 0.5%.
    EXPECT_EQ(line(0), "Throttle:   3+0 D Speed: 59 km/h (limit 59 km/h)");
    train.object.AxisFront.y = 0.005;
    // Direction 0 turns the sign, so a positive axis slope reads as a negative grade.
    train.object.Direction = 0;
    EXPECT_EQ(line(0), "Throttle:   3+0 D Speed: 59 km/h (limit 59 km/h) Grade: -0.5%");
    train.object.AxisFront.y = 0.0;

    // a coming limit under a timetable order
    driver.wanted_velocity = 80.0;
    set_order(driver, driver_order::obey_train);
    driver.Timetable().timetable_speed = 100.0;
    driver.next_velocity = 60.0;
    driver.next_velocity_distance = 2500.0;
    EXPECT_EQ(line(0), "Throttle:   3+0 D Speed: 59 km/h (limit 80 km/h, new limit: 60 km/h in 2.5 km)");
    driver.obstacle_distance = 2500.f; // the change is the vehicle ahead
    EXPECT_EQ(line(0), "Throttle:   3+0 D Speed: 59 km/h (limit 80 km/h)");
    driver.obstacle_distance = 10000.f;
    driver.next_velocity_distance = 10000.0; // out of reach
    EXPECT_EQ(line(0), "Throttle:   3+0 D Speed: 59 km/h (limit 80 km/h)");
    driver.next_velocity_distance = 2500.0;
    driver.wanted_velocity = 0.0; // standing: no coming limit at all
    EXPECT_EQ(line(0), "Throttle:   3+0 D Speed: 59 km/h (limit 0 km/h)");
}

TEST_F(drivingaid, expanded_pressure_and_stop_texts) {
    panel.expand = true;
    auto &driver = train.driver();
    // Both pressures are shown a hundredfold: 0.35 as 35.00 kPa and 5.0 as 500.00 kPa.
    train.physics().BrakeCylinderPressure = 0.35;
    train.physics().BrakePipePressure = 5.0;
    EXPECT_EQ(line(1), "Brakes:   1.5+2   Pressure: 35.00 kPa (train pipe: 500.00 kPa)");

    std::string const markers(17, ' ');
    // The notice still appears at exactly 75 m and ignores the sign of the distance; 75.1 m is
    // already too far.
    driver.obstacle_distance = 75.f;
    EXPECT_EQ(line(2), markers + " Another vehicle ahead (distance: 75.0 m)");
    driver.obstacle_distance = -75.f;
    EXPECT_EQ(line(2), markers + " Another vehicle ahead (distance: 75.0 m)");
    driver.obstacle_distance = 75.1f;
    EXPECT_EQ(line(2), markers);
    // At 10 m the vehicle notice would be due, so this shows that the loading text takes its
    // place. The 12.7 s are cut to 12.
    driver.obstacle_distance = 10.f;
    driver.exchange_time_left = 12.7;
    EXPECT_EQ(line(2), markers + " Loading/unloading in progress (12 s left)");
}

TEST_F(drivingaid, alerter_and_cab_signal_markers) {
    auto &safety = train.physics().SafetySystem;
    safety.Powered = true;
    // One second past AwareDelay raises the alerter. The blink phase then chooses between the word
    // and blanks of the same width, so the line stays 17 characters long.
    safety.IdleTime = safety.AwareDelay + 1.0;
    cab.alerter_blink_phase = 0.1;
    EXPECT_EQ(line(2), "!ALERTER!      " + std::string(2, ' '));
    cab.alerter_blink_phase = -0.1;
    EXPECT_EQ(line(2), std::string(17, ' '));
    // Clearing the idle time ends the alerter. The other marker appears although the blink phase
    // is still -0.1, and keeps its own column after 10 blanks.
    safety.IdleTime = 0.0;
    safety.Alarm = true;
    EXPECT_EQ(line(2), std::string(10, ' ') + "!SHP!  ");
}

TEST_F(drivingaid, without_a_cab_or_a_driver_only_the_expand_box_is_drawn) {
    gui_probe::probe probe;
    simulation::player_cab = nullptr;
    panel.update();
    EXPECT_TRUE(panel.text_lines.empty());
    EXPECT_EQ(probe.capture([this] { panel.draw_contents(); }), "[ ] expand");

    simulation::player_cab = &cab;
    train.object.Driver.reset();
    panel.update();
    EXPECT_TRUE(panel.text_lines.empty());
}

TEST_F(drivingaid, closed_keeps_the_last_lines) {
    panel.update();
    panel.is_open = false;
    train.physics().MainCtrlPos = 5;
    panel.update();
    ASSERT_EQ(panel.text_lines.size(), 3u);
    EXPECT_EQ(panel.text_lines[0].text, "Throttle:   3+0 D");
}

TEST_F(drivingaid, the_grade_is_drawn_with_one_percent_sign_after_the_box) {
    gui_probe::probe probe;
    panel.expand = true;
    train.object.AxisFront.y = -0.005;
    panel.update();
    auto const text = probe.capture([this] { panel.draw_contents(); });
    EXPECT_EQ(text.rfind("[x] expand", 0), 0u) << text;
    EXPECT_NE(text.find(" Grade: -0.5%\n"), std::string::npos) << text;
    // ImGui's formatted text calls need "%%" for one percent sign; the pair must not reach the
    // drawn text.
    EXPECT_EQ(text.find("%%"), std::string::npos) << text;
}

TEST_F(drivingaid, the_window_grows_with_its_lines_from_an_empty_first_frame) {
    gui_probe::probe probe;
    panel.is_open = true;
    simulation::player_cab = nullptr;
    panel.update();
    probe.frame([this] { panel.draw(); }); // opened before any line was there

    simulation::player_cab = &cab;
    panel.expand = true;
    panel.update();
    // ImGui measures a window's content in one frame and uses the result in the next, so the size
    // needs more than one frame to settle.
    for (int frame = 0; frame < 3; ++frame) {
        probe.frame([this] { panel.draw(); });
    }
    auto const *window = gui_probe::probe::drawn_window("Driving Aid###Driving Aid");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ScrollMax.x, 0.f) << "the lines are cut at the right";
    EXPECT_EQ(window->ScrollMax.y, 0.f) << "the lines are cut at the bottom";
}

} // namespace
