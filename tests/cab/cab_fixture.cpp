// Cab test world: fixture copy, line, renderer scope, the vehicle and cab builders and the command helpers.
#include "cab_fixture.h"

#include <utility>

#include "cab/cab_registry.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/timer.h"
#include "driver/auto_driver.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "resources/model3d.h"
#include "resources/model_cache.h"
#include "scene/headlights.h"
#include "simulation/vehicle_registry.h"
#include "tests/support/hand_coupling.h"
#include "vehicle/dynamic_object.h"

namespace cab_test {

namespace {

// The fixture builds a small world out of global state, the builders put vehicles on its track and
// bind cabs to them, and the command helpers carry a packet from the bus to the cab within one
// call. Vehicles pass into the global registry and callers get plain pointers that end with the
// fixture, while cabs belong to whoever asked for them. Because the registries, settings and clock
// are shared between tests, the constructor saves or resets what it changes and the destructor
// undoes it. Cars are placed by their front along z, so a car standing behind another has the
// smaller offset.
int constexpr every_coupling = coupling::mechanical | coupling::pneumatic | coupling::control | coupling::power_line |
                               coupling::main_hose | coupling::unit;

} // namespace

std::filesystem::path fixture_directory() { return std::filesystem::path(ZQ_TEST_DIR) / "fixtures"; }

// The current renderer is moved into the member first, since the assignment in the body would
// otherwise destroy it. Nested scopes work as long as they end in the reverse order.
null_renderer_scope::null_renderer_scope() : previous_(std::move(global_renderer()))
{
    global_renderer() = std::make_unique<null_renderer>();
}

null_renderer_scope::~null_renderer_scope() { global_renderer() = std::move(previous_); }

// The settings and both flags are copied in the initializer list, before the body seeds the random
// engines inside those settings. The scratch directory and the working directory are base class
// members declared earlier, so they already exist when the body copies the fixtures.
cab_fixture::cab_fixture()
    : saved_settings_(global_settings()), saved_debug_mode_(debug_mode), saved_free_fly_(free_fly)
{
    std::filesystem::copy(fixture_directory(), scratch.path(), std::filesystem::copy_options::recursive);
    // Answers cached before the copy could belong to another test's directory, so they are dropped
    // before anything is looked up here.
    clear_file_resolver_cache();
    // A fixed seed makes random draws repeat from run to run, whatever tests ran before.
    global_settings().simulation_random_engine.seed(5489u);
    global_settings().cosmetic_random_engine.seed(5489u);
    timer_set_delta_override(0.02);
    world.load(cursor_test::track_node("line", "normal", {0.0, 0.0, 0.0}, {0.0, 0.0, 1000.0}));
    world.bind();
}

// Members of derived fixtures, such as cab_, are destroyed before this body runs, so a held cab
// goes before its vehicle. The body keeps the same order for the globals: the player cab pointer,
// then the cabs, then the vehicles they are bound to, and the models last, because vehicles keep
// plain pointers to them.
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
    auto const fiz = test_support::read_file(directory / (base_type + ".fiz"));
    auto mmd = test_support::read_file(directory / (base_type + ".mmd"));
    auto const internal = mmd.find("internaldata:");
    // The cut runs from the first "internaldata:" to the end of the text, so the new section
    // replaces the base type's instead of following it. A base type without the word is kept
    // whole.
    if (internal != std::string::npos) {
        mmd.erase(internal);
    }
    scratch.write(std::string(vehicle_directory) + type + ".fiz", fiz);
    scratch.write(std::string(vehicle_directory) + type + ".mmd", mmd + "\ninternaldata:\n" + internal_data + "\n");
    // The new names may have been looked up before they existed, so the cache is emptied after the
    // writing, not before it.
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
    // A result of 0 or less fails the test but does not stop it: the vehicle is still registered
    // and returned, so callers can use the pointer without a null check.
    EXPECT_GT(raw->Init(name, "cab", "none", type, world.track(track), offset, driver, 0.0, "", 0.f, "", reversed, ""),
              0.0)
        << name;
    // The plain pointer was taken before this move and stays good, since ownership changes but the
    // object stays where it is.
    simulation::vehicles().insert(std::move(vehicle), name);
    return raw;
}

cab_fixture::pair cab_fixture::coupled_locomotives(std::string const &front_name, std::string const &rear_name,
                                                   std::string const &driver, double offset, std::string const &type)
{
    auto *front = vehicle(front_name, type, offset, driver);
    // The offset names a car's front, so the first car's length alone sets the gap: with a length
    // of 20 and offset 500 the second car's front is at 480.
    auto *rear = vehicle(rear_name, type, offset - front->Physics->L);
    front->Couple(rear, every_coupling);
    return {front, rear};
}

cab_fixture::pair cab_fixture::coupled_behind_cab(std::string const &type, std::string const &driver,
                                                 bool neighbour_turned, double offset)
{
    auto *driven = vehicle("driven", type, offset, driver);
    // Any driver text other than "2" counts as the front cab. Behind the front cab lies the
    // smaller z, behind the rear cab the larger one, which decides both the neighbour's place and
    // the end to couple.
    bool const rear_cab = driver == "2";
    double const length = driven->Physics->L;
    auto *neighbour = vehicle("neighbour", type, rear_cab ? offset + length : offset - length, "nobody",
                              neighbour_turned);
    // joined by ends, not by the direction flags, which the driver has set for its cab already
    int const driven_end = rear_cab ? 0 : 1;
    // Cars facing the same way meet with opposite ends, a turned neighbour with the same end. From
    // cab 1 the driven car's end 1 meets end 0 of a straight neighbour but end 1 of a turned one;
    // from cab 2 its end 0 meets end 1 or end 0.
    test_support::couple_by_hand(*driven, driven_end, *neighbour, neighbour_turned ? driven_end : 1 - driven_end,
                                 every_coupling);
    return {driven, neighbour};
}

cab_fixture::unit cab_fixture::two_car_unit(std::string const &head_name, std::string const &motor_name,
                                            std::string const &driver, std::string const &head_type, double offset)
{
    auto *head = vehicle(head_name, head_type, offset, driver);
    auto *motor = vehicle(motor_name, "cabmotor", offset - head->Physics->L);
    head->Couple(motor, every_coupling);
    return {head, motor};
}

// Vehicles and gauges of one test that use this model share its sub-models, so a turn or a
// visibility set through one gauge shows for the others.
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

std::unique_ptr<TDriverCab> cab_fixture::person_cab(TDynamicObject *vehicle)
{
    // A vehicle placed with "nobody" may have no driver, hence the check.
    if (vehicle->Driver != nullptr) {
        vehicle->Driver->AIControlled = false;
    }
    auto cab = bound_cab(vehicle);
    int const occupied = vehicle->Physics->OccupiedCab;
    // The mover counts its rear cab as -1 while the cab's own index for it is 2, so -1 becomes 2,
    // and 0 and 1 pass unchanged.
    cab->active_cab = occupied < 0 ? 2 : occupied;
    return cab;
}

TCabGauge &cab_fixture::fit(TCabGauge &gauge, int type, float value, std::string const &submodel_name)
{
    // The assertion inside place_on returns from place_on alone, so a wrong sub-model name is
    // reported and this function still sets the type and returns the gauge.
    place_on(gauge, submodel(cab_model(), submodel_name), value);
    gauge.InteractionType = type;
    return gauge;
}

TDriverCab &cab_command_fixture::drive(TDynamicObject *vehicle)
{
    // A second call destroys the cab held before, so references returned earlier must not be used
    // after it.
    cab_ = person_cab(vehicle);
    return *cab_;
}

void cab_command_fixture::send(command_packet packet)
{
    // Commands need a cab, so drive has to come first; without one the test fails here instead of
    // dereferencing null.
    ASSERT_NE(cab_, nullptr);
    cab_test::send(*cab_, packet);
}

void cab_command_fixture::send(std::string const &name, int action, double param1)
{
    command_packet packet;
    packet.command = find_command_id(name);
    // An unknown name gives a negative id, and the assertion stops before such a packet reaches
    // the bus.
    ASSERT_GE(packet.command, 0) << name;
    packet.action = action;
    packet.param1 = param1;
    send(packet);
}

void cab_command_fixture::press_and_release(std::string const &name)
{
    send(name, command_action::press);
    send(name, command_action::release);
}

driven_loco_fixture::driven_loco_fixture()
{
    loco = vehicle("loco", "cabloco", 500.0, "1");
    mover = loco->Physics.get();
    cab = &drive(loco);
}

void send(TDriverCab &cab, command_packet const &packet)
{
    // The recipient joins the vehicle kind with this cab's own network id. The packet is handled
    // by the dispatch on the next line, so its effect can be checked as soon as this function
    // returns, with no cab update.
    global_command_bus().push_one(packet, recipient_kind::vehicle | cab.NetworkId());
    cab.DispatchCommands(TDriverCab::CommandHandlers());
}

void send(TDriverCab &cab, command_id id, int action, packet_options const &options)
{
    command_packet packet;
    packet.command = id;
    packet.action = action;
    packet.param1 = options.param1;
    packet.time_delta = options.delta;
    packet.free_fly = options.free_fly;
    packet.location = options.location;
    send(cab, packet);
}

void press(TDriverCab &cab, command_id id, packet_options const &options)
{
    send(cab, id, command_action::press, options);
}

void repeat(TDriverCab &cab, command_id id, packet_options const &options)
{
    send(cab, id, command_action::repeat, options);
}

void release(TDriverCab &cab, command_id id, packet_options const &options)
{
    send(cab, id, command_action::release, options);
}

void click(TDriverCab &cab, command_id id, packet_options const &options)
{
    // Press and release are dispatched one after the other, so the press has been handled before
    // the release is put on the bus.
    press(cab, id, options);
    release(cab, id, options);
}

void repeat_held(TDriverCab &cab)
{
    // No packet is built here: the bus makes the repeat from a command still held, so the test
    // must have sent a press without its release.
    global_command_bus().repeat_held();
    cab.DispatchCommands(TDriverCab::CommandHandlers());
}

void step(TDriverCab &cab, int times, double seconds)
{
    for (int i = 0; i < times; ++i) {
        cab.Update(seconds);
    }
}

void place_on(TCabGauge &gauge, TSubModel *submodel, float value, float scale)
{
    ASSERT_NE(submodel, nullptr);
    // The gauge has no second sub-model, turns (type 1), and has neither offset nor friction, so a
    // later update brings it to a new value in one frame.
    gauge.Init(submodel, nullptr, 1, scale, 0.f, 0.f, 0.f);
    gauge.PutValue(value);
}

TVehiclePhysics &ready_to_close(TDynamicObject &vehicle)
{
    auto &mover = *vehicle.Physics;
    // The breaker is left open, so a test that closes it sees a real change. The reference is to
    // the vehicle's own mover, and further settings made through it act on the vehicle.
    mover.PantographVoltage = 3000.0;
    mover.IdleTime = 10.0;
    mover.MainInitTimer = 0.0;
    mover.LineBreakerClosed = false;
    return mover;
}

} // namespace cab_test
