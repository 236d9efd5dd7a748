// The small world the Lua tests and the script fuzz target give scripts: a track, a circuit, a cell, an event and two vehicles.
#pragma once

#include <cstdint>
#include <memory>

#include "core/settings.h"
#include "core/timer.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "scene/isolated.h"
#include "scene/track.h"
#include "simulation/registries.h"
#include "tests/scene/scene_test_loader.h"
#include "tests/support/scenery_snippet.h"
#include "vehicle/dynamic_object.h"

namespace lua_test {

// "t1" (the locomotive on it), "c1" ("idle", 1, 2), the event "ev1" and the circuit "i1".
inline constexpr char const fixture_scenery[] =
    "node -1 0 t1 track normal 100 1.435 0.15 25 20 0 flat unvis 0 0 0 0 0 0 0 0 0 0 0 0 100 0 0 endtrack\n"
    "node -1 0 c1 memcell 0 0 50 idle 1 2 none endmemcell\n"
    "event ev1 updatevalues 0 c1 ev1_ran 0 0 endevent\n";

// A locomotive whose own driver runs train "ic123", and a wagon without one.
struct fixture_vehicles {
    fixture_vehicles()
    {
        loco.Name = "loco";
        loco.Position = {10.0, 2.0, 30.0};
        loco.Physics = std::make_unique<TVehiclePhysics>(0.0, "ep07", "loco", 1);
        loco.Driver = std::make_unique<TAutoDriver>(false, nullptr, false);
        loco.Driver->Vehicle = &loco;
        loco.Driver->Mover = loco.Physics.get();
        loco.Driver->Timetable().TrainName = "ic123";
        loco.ControllingDriver = loco.Driver.get();

        wagon.Name = "wagon";
        wagon.Position = {-4.0, 1.0, 7.0};
        wagon.Physics = std::make_unique<TVehiclePhysics>(0.0, "wagon", "wagon", 0);
    }

    TDynamicObject loco;
    TDynamicObject wagon;
};

// Empties the registries, then reads the fixture scenery with a fixed clock of 0.5 s frames.
inline void load_fixture_world(fixture_vehicles &vehicles)
{
    scene_test::reset_world_state();
    global_frame_clock() = frame_clock{};
    global_frame_clock().set_counter_source([] { return std::int64_t{0}; }, [] { return std::int64_t{1}; });
    timer_set_delta_override(0.5);
    {
        scenery_snippet::reader reader;
        reader.load_text(fixture_scenery);
    }
    scenery_snippet::first_init();
    TIsolated::FindOrCreate("i1");
    simulation::track_registry.find("t1")->VehicleList.push_back(&vehicles.loco);
}

// One frame of the clock and the event queue.
inline void run_frame()
{
    timer_update(false);
    simulation::event_registry.update();
}

} // namespace lua_test
