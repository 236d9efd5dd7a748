// The cab's screen updates: per-screen timing, the touches of each draw and the requests handed to the renderer.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "scripting/python_render_queue.h"
#include "scripting/python_value_set.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"
#include "screen_state_support.h"

namespace {

using cab_test::value_of;

// Drives UpdateScreens with chosen time steps and collects the resulting render requests in a
// vector in place of the renderer. A screen's timer decides when it draws; a draw combines a copy
// of the screen's parameters, the exported cab state and the waiting touches into one request. The
// sink has to be installed before the first update, or the request goes to the application's own
// renderer, which the last test uses on purpose.
class screen_updates : public cab_test::cab_fixture {
protected:
    // A screen as the definition reader leaves it: its script, interval, parameters, target and touch list.
    static python_screen &add_screen(TDriverCab &cab, double interval) {
        python_screen screen;
        screen.script = "dynamic/cab/screen.py";
        screen.update_interval = interval;
        screen.parameters = python_value_set("mode=day&scale=2");
        screen.render_target = std::make_shared<python_rt>();
        screen.touches = std::make_shared<std::vector<glm::vec2>>();
        cab.screens.push_back(std::move(screen));
        // Refers to the element inside cab.screens, as the local was moved from. Adding another
        // screen may move the elements, so the test with two screens indexes the list instead.
        return cab.screens.back();
    }

    // Installs a sink that keeps every request.
    void record(TDriverCab &cab) {
        // The sink captures the fixture, which outlives the cabs local to a test body. Returning
        // true reports the request as accepted.
        cab.screen_request_sink = [this](python_render_request &&request) {
            requests.push_back(std::move(request));
            return true;
        };
    }

    std::unique_ptr<TDriverCab> recorded_cab() {
        auto cab = person_cab(vehicle("loco", "cabloco", 500.0, "1"));
        record(*cab);
        return cab;
    }

    static std::size_t key_count(python_value_set const &values) {
        return values.floats.size() + values.ints.size() + values.bools.size() + values.texts.size() +
               values.point_lists.size();
    }

    static std::vector<glm::vec2> touches_of(python_render_request const &request) {
        auto const found = value_of(request.values->point_lists, "touches");
        // A missing key yields a single point at (-1, -1), so it cannot be mistaken for a key that
        // is present with an empty list.
        return found.value_or(std::vector<glm::vec2>{glm::vec2(-1.f)});
    }

    std::vector<python_render_request> requests;
};

TEST_F(screen_updates, a_screen_draws_once_its_interval_has_passed_and_restarts_from_zero) {
    auto cab = recorded_cab();
    auto &screen = add_screen(*cab, 0.5);
    std::vector<int> drawn_at;
    for (int step = 1; step <= 6; ++step) {
        auto const before = requests.size();
        cab->UpdateScreens(0.2);
        if (requests.size() > before) {
            drawn_at.push_back(step);
            EXPECT_EQ(screen.timer, 0.0) << step; // not the 0.1 left over
        }
    }
    // The timer reads 0.2, 0.4 and 0.6, passes 0.5 on step 3 and starts again from zero, so the
    // next draw is step 6. Carrying over the 0.1 would bring it to about 0.5 already on step 5.
    EXPECT_EQ(drawn_at, (std::vector<int>{3, 6}));
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].screen, "dynamic/cab/screen.py");
    EXPECT_EQ(requests[0].target, screen.render_target);
    ASSERT_NE(requests[0].values, nullptr);
}

TEST_F(screen_updates, an_interval_of_zero_draws_once_and_stops) {
    auto cab = recorded_cab();
    auto &screen = add_screen(*cab, 0.0);
    cab->UpdateScreens(0.2);
    ASSERT_EQ(requests.size(), 1u);
    // A negative timer marks a screen that has finished; the 50 seconds added below neither
    // advance it nor cause a draw.
    EXPECT_EQ(screen.timer, -1.0);
    for (int step = 0; step < 5; ++step) {
        cab->UpdateScreens(10.0);
    }
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(screen.timer, -1.0);
}

TEST_F(screen_updates, touches_arrive_with_the_next_draw_in_order_and_once) {
    auto cab = recorded_cab();
    auto &screen = add_screen(*cab, 0.25);
    screen.touches->push_back({0.25f, 0.75f});
    screen.touches->push_back({0.5f, 0.125f});
    cab->UpdateScreens(0.5);
    cab->UpdateScreens(0.5);
    ASSERT_EQ(requests.size(), 2u);
    auto const first = touches_of(requests[0]);
    ASSERT_EQ(first.size(), 2u);
    // float points: a touch keeps its fraction of the screen
    EXPECT_EQ(first[0], glm::vec2(0.25f, 0.75f));
    EXPECT_EQ(first[1], glm::vec2(0.5f, 0.125f));
    EXPECT_TRUE(touches_of(requests[1]).empty());
    EXPECT_TRUE(screen.touches->empty());
}

TEST_F(screen_updates, every_draw_gets_a_fresh_copy_of_the_screen_parameters) {
    auto cab = recorded_cab();
    auto &screen = add_screen(*cab, 0.1);
    auto const parameters = screen.parameters.texts;
    for (int draw = 0; draw < 5; ++draw) {
        cab->UpdateScreens(0.2);
    }
    ASSERT_EQ(requests.size(), 5u);
    for (auto const &request : requests) {
        // Equal key counts in all five requests show that state and touches do not pile up from
        // one draw to the next.
        EXPECT_EQ(key_count(*request.values), key_count(*requests[0].values));
        EXPECT_EQ(value_of(request.values->texts, "mode"), "day");
        EXPECT_EQ(value_of(request.values->texts, "name"), "loco");
        EXPECT_NE(request.values.get(), &screen.parameters);
    }
    EXPECT_EQ(screen.parameters.texts, parameters);
    EXPECT_TRUE(screen.parameters.floats.empty());
    EXPECT_TRUE(screen.parameters.point_lists.empty());
}

TEST_F(screen_updates, without_a_controlled_vehicle_nothing_is_sent_and_the_touches_wait) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    TDriverCab cab;
    record(cab);
    auto &screen = add_screen(cab, 0.1);
    screen.touches->push_back({0.25f, 0.75f});
    cab.UpdateScreens(0.2);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(screen.timer, 0.0); // the timer restarted as for a draw
    // The touches are taken only when a request is really made, so they stay queued here and
    // arrive with the first draw after binding.
    ASSERT_EQ(screen.touches->size(), 1u);

    loco->CabModel = cab_model();
    cab.BindVehicle(loco);
    cab.UpdateScreens(0.2);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(touches_of(requests[0]), (std::vector<glm::vec2>{{0.25f, 0.75f}}));
}

TEST_F(screen_updates, refresh_runs_the_update_with_the_frame_delta_and_returns_the_list) {
    auto cab = recorded_cab();
    add_screen(*cab, 0.01); // below the fixture's 0.02 s frame
    add_screen(*cab, 0.03);
    auto &screens = cab->RefreshScreens();
    EXPECT_EQ(&screens, &cab->screens);
    EXPECT_EQ(requests.size(), 1u);
    // One frame of 0.02 s is past the first interval of 0.01 but short of 0.03, so the second
    // screen has only gathered time.
    EXPECT_DOUBLE_EQ(cab->screens[1].timer, 0.02);
}

TEST_F(screen_updates, the_application_renderer_frees_what_its_queue_refuses_and_logs_nothing) {
    auto cab = person_cab(vehicle("loco", "cabloco", 500.0, "1"));
    add_screen(*cab, 0.1);
    // Drops what building the vehicle and cab may have logged, so the final check covers the
    // updates alone. No sink is installed here.
    log.clear();
    for (int draw = 0; draw < 3; ++draw) {
        cab->UpdateScreens(0.2); // the value sets are freed; the leak check at exit would see them otherwise
    }
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
