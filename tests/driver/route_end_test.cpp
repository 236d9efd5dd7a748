// The route-end test: a signal cell ahead of a standing train, read under waiting and shunting orders.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/parser.h"
#include "driver/auto_driver.h"
#include "driver_fixture.h"
#include "events/basic_event.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "scene/track.h"
#include "simulation/registries.h"
#include "scene/scratch_data.h"
#include "vehicle/dynamic_object.h"

namespace {

using driver_test::driver_fixture;

// A loco standing on "a" (0..300 m along +z), a signal cell "sig" 200 m on, read by the getvalues
// event "a:signal" in both event lists of "a".
class route_end : public driver_fixture {
protected:
    // A negative limit leaves the velocity word out of the track text, while 0.0 passes the test
    // and is written. The method returns void because ASSERT_NE needs it; a failure there leaves
    // this method but not the calling test, with loco still null.
    void lay(double velocity_limit = -1.0)
    {
        scene::node_header header;
        header.name = "sig";
        header.type = "memcell";
        auto cell = std::make_unique<TMemCell>(header);
        cell->location = {0.0, 0.0, 250.0};
        this->cell = cell.get();
        // The registry takes ownership here, so the raw pointer is saved before the move. The cell
        // is registered ahead of the event's init, so "sig" can already be found by name.
        simulation::memcell_registry.insert(std::move(cell), "sig");
        set_signal("SetVelocity", 40.0);

        cParser input("a:signal getvalues 0 sig endevent", cParser::source_kind::text);
        auto event = make_event(input);
        ASSERT_NE(event, nullptr);
        scene::scratch_data scratch;
        // The same parser goes to both calls, so deserialize reads on from where make_event
        // stopped.
        event->deserialize(input, scratch);
        event->init();
        signal = event.get();
        simulation::event_registry.insert(std::move(event));

        std::string const limit = velocity_limit >= 0.0 ? " velocity " + std::to_string(velocity_limit) : "";
        world.load(cursor_test::track_node("a", "normal", {0.0, 0.0, 0.0}, {0.0, 0.0, 300.0},
                                           "event1 a:signal event2 a:signal" + limit));
        world.bind();
        for (auto *track : {this->track("a")}) {
            track->BindEvents();
        }
        loco = vehicle("loco", "core_loco", "a", 50.0, "headdriver");
    }
    void set_signal(std::string const &text, double value)
    {
        cell->text = text;
        cell->value1 = value;
        cell->value2 = value;
        // Runs last so that it classifies the new text and values rather than the previous aspect.
        cell->ClassifyCommand();
    }
    TAutoDriver &driver() { return driver_of(loco); }

    TMemCell *cell = nullptr;
    basic_event *signal = nullptr;
    TDynamicObject *loco = nullptr;
};

TEST_F(route_end, signals_ahead_of_a_waiting_or_shunting_train)
{
    lay();
    auto &d = driver();
    ASSERT_EQ(d.FirstVehicle, loco);
    ASSERT_NE(d.TrackSignalEvent(1, track("a"), loco), nullptr) << "the cell stands ahead";
    EXPECT_EQ(d.CheckRouteEnd(500.0), 2) << "a proceed aspect while waiting for orders";

    set_signal("SetVelocity", 0.0);
    EXPECT_EQ(d.CheckRouteEnd(500.0), 12) << "a stop aspect that reports the stop";

    // The cell still shows SetVelocity 0, so the change from 12 to 0 comes from the order alone.
    d.orders[0] = driver_order::obey_train;
    EXPECT_EQ(d.CheckRouteEnd(500.0), 0) << "a train order never ends the route";

    d.orders[0] = driver_order::shunt;
    set_signal("ShuntVelocity", 20.0);
    d.wanted_velocity = 0.0;
    EXPECT_EQ(d.CheckRouteEnd(500.0), 5) << "a shunting signal for a shunting driver who may not go";
    d.wanted_velocity = 20.0;
    EXPECT_EQ(d.CheckRouteEnd(500.0), 0);
}

TEST_F(route_end, a_closed_track_under_the_train_ends_the_walk_at_once)
{
    // The limit reaches the track text as " velocity 0.000000". The signal still reads 40, which
    // gave 2 in the test above without a limit, so the 0 expected here comes from the track.
    lay(0.0);
    ASSERT_EQ(track("a")->SpeedLimit(), 0.0);
    EXPECT_EQ(driver().CheckRouteEnd(500.0), 0);
}

} // namespace
