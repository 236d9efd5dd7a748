// Fuzz target: one window-message record of any length against a small world (two tracks, one
// isolated circuit, two vehicles with one driver, a plain and a multiple event). Byte 0 of the
// input sets "multiplayer"; the rest is the record, whose copy ends exactly at cbData.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/command_bus.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "events/event_registry.h"
#include "events/multi_event.h"
#include "fuzz/fuzz_environment.h"
#include "input/copydata.h"
#include "physics/vehicle_physics.h"
#include "scene/isolated.h"
#include "scene/scene_node.h"
#include "scene/track.h"
#include "simulation/registries.h"
#include "simulation/vehicle_registry.h"
#include "tests/support/plain_event.h"
#include "vehicle/dynamic_object.h"

namespace {

bool const entered = fuzz_support::enter_empty_directory();

std::size_t sent_records = 0;

void add_track(std::string const &name)
{
    scene::node_header header;
    header.name = name;
    header.type = "track";
    simulation::track_registry.insert(std::make_unique<TTrack>(header), name);
}

void add_vehicle(std::string const &name, bool driver)
{
    auto vehicle = std::make_unique<TDynamicObject>();
    vehicle->Name = name;
    vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "fuzz", name, 1);
    if (driver) {
        vehicle->Driver = std::make_unique<TAutoDriver>(false, nullptr, false);
    }
    simulation::vehicles().insert(std::move(vehicle), name);
}

bool make_world()
{
    add_track("t1");
    add_track("t2");
    isolated_list.create("iso");
    add_vehicle("loco", true);
    add_vehicle("wagon", false);
    simulation::event_registry.insert(std::make_unique<test_support::plain_event>("plain"));
    auto multi = std::make_unique<multi_event>();
    multi->name = "multi";
    simulation::event_registry.insert(std::move(multi));
    copydata_set_transport([](std::span<std::uint8_t const> record) {
        if (record.size() < 8 || record.size() > 2048) {
            __builtin_trap();
        }
        ++sent_records;
        return true;
    });
    return true;
}

bool const world = make_world();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    global_settings().multiplayer = data[0] & 1;
    global_settings().pause_flags = 0;
    // a heap copy of exactly cbData bytes, so that a read past it is reported
    std::vector<std::uint8_t> const record(data + 1, data + size);
    copydata_receive(record);
    global_command_bus().take_pending();
    return 0;
}
