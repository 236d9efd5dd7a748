// Fuzz target of the value set's query text, with a vehicle whose driver has a timetable for "$timetable".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "driver/auto_driver.h"
#include "driver/timetable.h"
#include "fuzz/fuzz_environment.h"
#include "physics/vehicle_physics.h"
#include "scripting/python_value_set.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"

namespace {

using fuzz_support::require;

constexpr std::size_t input_limit = 1u << 16;

bool prepare_world() {
    fuzz_support::enter_empty_directory();
    auto vehicle = std::make_unique<TDynamicObject>();
    vehicle->Name = "veh1";
    vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "fuzz", "veh1", 1);
    vehicle->Driver = std::make_unique<TAutoDriver>(false, vehicle.get(), true);
    auto &timetable = vehicle->Driver->Timetable();
    timetable.TrainName = "fz1";
    timetable.stop_count = 1;
    timetable.rows[1].station_name = "stop";
    simulation::vehicles().insert(std::move(vehicle), "veh1");
    std::atexit([] { simulation::vehicles().clear(); });
    return true;
}

bool const prepared = prepare_world();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size) {
    (void)prepared;
    if (size > input_limit) {
        return 0;
    }
    std::string const query(reinterpret_cast<char const *>(data), size);
    python_value_set const values(query);
    require(values.query() == query);
    // every part adds at most its own text, or a timetable's few dozen values
    std::size_t parts = 1;
    for (char const c : query) {
        parts += c == '&' ? 1 : 0;
    }
    require(values.texts.size() + values.floats.size() + values.ints.size() <= parts * 64);
    require(values.bools.empty() && values.point_lists.empty());
    return 0;
}
