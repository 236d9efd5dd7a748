// Control tests' world: the demo vehicles, the line and the registry steps.
#include "tests/driver/control_fixture.h"

#include <filesystem>
#include <memory>
#include <utility>

#include "core/file_resolver.h"
#include "driver/auto_driver.h"
#include "physics/physics_types.h"
#include "resources/model_cache.h"
#include "physics/vehicle_physics.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"

namespace control_test {

namespace {

// Builds a small simulated world in a scratch directory for each test and undoes the shared state
// afterwards. vehicle() looks up the track that the constructor loaded, train() chains vehicle()
// calls into a consist, and step() moves whatever the registry holds. The registry, the model
// cache and the global settings outlive a fixture, so the destructor empties the first two and
// restores the third.
constexpr int every_coupling = coupling::mechanical | coupling::pneumatic | coupling::control |
                               coupling::power_line | coupling::main_hose;

} // namespace

control_fixture::control_fixture() : saved_settings_(global_settings())
{
    auto const demo = std::filesystem::path(ZQ_SOURCE_DIR) / "content" / "dynamic" / "demo";
    std::filesystem::create_directories(scratch.path() / "dynamic" / "demo");
    std::filesystem::copy(demo, scratch.path() / "dynamic" / "demo", std::filesystem::copy_options::recursive);
    clear_file_resolver_cache();
    // The settings were copied in the initialiser list, before this seeding, so the destructor
    // also puts the earlier engine states back.
    global_settings().simulation_random_engine.seed(5489u);
    global_settings().cosmetic_random_engine.seed(5489u);
    world.load(cursor_test::track_node("line", "normal", {0.0, 0.0, 0.0}, {0.0, 0.0, 2000.0}));
    world.bind();
}

control_fixture::~control_fixture()
{
    // Members are destroyed after this body, so the track still exists while the vehicles on it
    // go.
    simulation::vehicles().clear();
    model_cache::instance().clear();
    global_settings() = saved_settings_;
}

TDynamicObject *control_fixture::vehicle(std::string const &name, std::string const &type, double offset,
                                         std::string const &driver)
{
    auto vehicle = std::make_unique<TDynamicObject>();
    vehicle->Name = name;
    auto *raw = vehicle.get();
    EXPECT_GT(raw->Init(name, "demo", "none", type, world.track("line"), offset, driver, 0.0, "", 0.f, "", false, ""),
              0.0)
        << name;
    if (raw->Physics != nullptr) {
        raw->Physics->EnginePowerSource.CollectorParameters.FakePower = true;
    }
    simulation::vehicles().insert(std::move(vehicle), name);
    return raw;
}

TDynamicObject *control_fixture::train(int wagons, std::string const &wagon_type)
{
    auto *loco = vehicle("loco");
    TDynamicObject *last = loco;
    // 1000.0 repeats vehicle()'s default offset. Behind a 14 m locomotive the first wagon's front
    // lies at 986.
    double offset = 1000.0 - loco->Physics->L;
    for (int index = 0; index < wagons; ++index) {
        auto *wagon = vehicle("wagon" + std::to_string(index), wagon_type, offset, "nobody");
        last->Couple(wagon, every_coupling);
        offset -= wagon->Physics->L;
        last = wagon;
    }
    train_rear = last;
    return loco;
}

TAutoDriver &control_fixture::driver_of(TDynamicObject *vehicle)
{
    EXPECT_NE(vehicle->Driver, nullptr) << vehicle->Name;
    vehicle->Driver->BindVehicles();
    return *vehicle->Driver;
}

void control_fixture::step(double seconds)
{
    // The margin absorbs rounding: ten additions of 0.01 stay just below 0.1, which would
    // otherwise cost step(0.1) an eleventh update.
    for (double done = 0.0; done < seconds - 1e-9; done += 0.01) {
        simulation::vehicles().update(0.01, 1);
    }
}

} // namespace control_test
