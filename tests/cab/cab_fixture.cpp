// Cab test world: fixture copy, line, renderer scope and the vehicle and cab builders.
#include "cab_fixture.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "cab/cab_registry.h"
#include "core/timer.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "resources/model3d.h"
#include "resources/model_cache.h"
#include "scene/headlights.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"

namespace cab_test {

namespace {

std::string read_text(std::filesystem::path const &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

int constexpr every_coupling = coupling::mechanical | coupling::pneumatic | coupling::control | coupling::power_line |
                               coupling::main_hose | coupling::unit;

} // namespace

std::filesystem::path fixture_directory() { return std::filesystem::path(ZQ_TEST_DIR) / "fixtures"; }

null_renderer_scope::null_renderer_scope() : previous_(std::move(global_renderer()))
{
    global_renderer() = std::make_unique<null_renderer>();
}

null_renderer_scope::~null_renderer_scope() { global_renderer() = std::move(previous_); }

cab_fixture::cab_fixture()
    : saved_settings_(global_settings()), saved_debug_mode_(debug_mode), saved_free_fly_(free_fly)
{
    std::filesystem::copy(fixture_directory(), scratch.path(), std::filesystem::copy_options::recursive);
    clear_file_resolver_cache();
    global_settings().simulation_random_engine.seed(5489u);
    global_settings().cosmetic_random_engine.seed(5489u);
    timer_set_delta_override(0.02);
    world.load(cursor_test::track_node("line", "normal", {0.0, 0.0, 0.0}, {0.0, 0.0, 1000.0}));
    world.bind();
}

cab_fixture::~cab_fixture()
{
    simulation::player_cab = nullptr;
    simulation::cab_registry.clear();
    simulation::vehicles().clear();
    simulation::headlights.clear();
    simulation::vehicles_left_track = false;
    model_cache::instance().clear();
    timer_set_delta_override(-1.0);
    debug_mode = saved_debug_mode_;
    free_fly = saved_free_fly_;
    global_settings() = saved_settings_;
}

std::string cab_fixture::write_type(std::string const &type, std::string const &internal_data,
                                    std::string const &base_type) const
{
    auto const directory = scratch.path() / vehicle_directory;
    auto const fiz = read_text(directory / (base_type + ".fiz"));
    auto mmd = read_text(directory / (base_type + ".mmd"));
    auto const internal = mmd.find("internaldata:");
    if (internal != std::string::npos) {
        mmd.erase(internal);
    }
    scratch.write(std::string(vehicle_directory) + type + ".fiz", fiz);
    scratch.write(std::string(vehicle_directory) + type + ".mmd", mmd + "\ninternaldata:\n" + internal_data + "\n");
    clear_file_resolver_cache();
    return type;
}

std::filesystem::path cab_fixture::write_file(std::string const &relative, std::string const &text) const
{
    auto path = scratch.write(relative, text);
    clear_file_resolver_cache();
    return path;
}

TDynamicObject *cab_fixture::vehicle(std::string const &name, std::string const &type, double offset,
                                     std::string const &driver, bool reversed, std::string const &track)
{
    auto vehicle = std::make_unique<TDynamicObject>();
    vehicle->Name = name;
    auto *raw = vehicle.get();
    EXPECT_GT(raw->Init(name, "cab", "none", type, world.track(track), offset, driver, 0.0, "", 0.f, "", reversed, ""),
              0.0)
        << name;
    simulation::vehicles().insert(std::move(vehicle), name);
    return raw;
}

cab_fixture::pair cab_fixture::coupled_locomotives(std::string const &front_name, std::string const &rear_name,
                                                   std::string const &driver, double offset)
{
    auto *front = vehicle(front_name, "cabloco", offset, driver);
    auto *rear = vehicle(rear_name, "cabloco", offset - front->Physics->L);
    front->Couple(rear, every_coupling);
    return {front, rear};
}

cab_fixture::unit cab_fixture::two_car_unit(std::string const &head_name, std::string const &motor_name,
                                            std::string const &driver, std::string const &head_type, double offset)
{
    auto *head = vehicle(head_name, head_type, offset, driver);
    auto *motor = vehicle(motor_name, "cabmotor", offset - head->Physics->L);
    head->Couple(motor, every_coupling);
    return {head, motor};
}

TModel3d *cab_fixture::cab_model() { return model_cache::find_or_load(std::string(vehicle_directory) + "cab", true); }

TSubModel *cab_fixture::submodel(TModel3d *model, std::string const &name)
{
    return model != nullptr ? model->FindSubModel(name) : nullptr;
}

std::unique_ptr<TDriverCab> cab_fixture::bound_cab(TDynamicObject *vehicle)
{
    auto cab = std::make_unique<TDriverCab>();
    vehicle->CabModel = cab_model();
    cab->BindVehicle(vehicle);
    return cab;
}

} // namespace cab_test
