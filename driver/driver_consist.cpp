// The consist check: the walk over the train, taking it over, and the brake set-up for moving orders.
#include "driver/auto_driver.h"

#include <algorithm>
#include <vector>

#include "driver/driver_hints.h"
#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

// Measures the train around the driver's vehicle and makes it ready to move. CheckConsist walks
// the coupled vehicles, settles which driver is in charge, and stops there if this driver is not
// the primary one. Otherwise it claims and prepares the vehicles and, for orders in the 0x1e0
// mask, sets up the brakes. The walk leaves length, mass, vehicle count and the two end vehicles
// in members that the later steps read, so it has to run first. Within the brake set-up, the
// curves come before the brake class and the deceleration limit, which are both worked out from
// them.
constexpr int walk_limit = 1000; // a ring of vehicles must not walk for ever
constexpr double powered_kw = 1.0;

bool powered(TDynamicObject const *vehicle) { return vehicle->Physics->PWR > powered_kw; }

bool coupled_by_control(TVehiclePhysics const &physics)
{
    return ((physics.Couplers[0].CouplingBits | physics.Couplers[1].CouplingBits) & coupling::control) != 0;
}

bool is_rail(TVehiclePhysics const *mover) { return mover != nullptr && (mover->Category & 2) == 0; }

// The vehicles of the mechanically coupled consist from the end on the given side, in walk order.
std::vector<TDynamicObject *> consist_from(TDynamicObject *vehicle, int start_end, TDynamicObject *&front,
                                           int &outer_end)
{
    std::vector<TDynamicObject *> walk;
    int end = start_end;
    // The outer end is read back after this call, and the walk then leaves through the opposite
    // end, so from end 0 it goes on through end 1.
    front = vehicle->ConsistEndFrom(end, coupling::mechanical);
    outer_end = end;
    if (front == nullptr) {
        return walk;
    }
    int forward = 1 - end;
    for (auto *current = front; current != nullptr && walk.size() < walk_limit;) {
        // Vehicles without physics are stepped over but not collected, so the loops over the walk
        // can use Physics without testing it.
        if (current->Physics != nullptr) {
            walk.push_back(current);
        }
        current = current->Neighbour(forward);
        // Coming back to the front vehicle means the consist is a closed ring; stopping here keeps
        // it from being counted twice.
        if (current == front) {
            break;
        }
    }
    return walk;
}

double handle_running_position(TVehiclePhysics const &mover)
{
    return mover.TrainHandle != nullptr ? mover.TrainHandle->PositionTable(4) : 0.0;
}

// Modes the vehicle's brake offers: 1 G, 2 P, 4 R, 8 R+Mg.
bool offers(TVehiclePhysics const &vehicle, int mode) { return (vehicle.BrakeDelays & mode) != 0; }

// Picks G, P or R for one vehicle. Plan 1 gives G wherever it is offered. Plan 2 gives G to
// powered vehicles and P to the rest. Plan 4 also gives G to the first five unpowered vehicles
// after a powered one, so the sixth gets P. Plan 18 gives P throughout, and plan 20 gives R where
// offered and P elsewhere.
int delay_for(TVehiclePhysics const &vehicle, int plan, int unpowered_in_row)
{
    bool const is_powered = vehicle.PWR > powered_kw;
    switch (plan) {
    case 1: return offers(vehicle, 1) ? 1 : 2;
    case 2: return is_powered ? 1 : 2;
    case 4: return is_powered || unpowered_in_row <= 5 ? 1 : 2;
    case 18: return 2;
    default: return offers(vehicle, 4) ? 4 : 2;
    }
}

} // namespace

int TAutoDriver::CheckConsist(int reason)
{
    if (Vehicle == nullptr || Vehicle->Physics == nullptr) {
        // no consist: counted as checked and one unit, then only the binding
        Flags |= driver_flag::primary | driver_flag::multiple_unit;
        BindVehicles();
        return 1;
    }
    auto const walk = walk_consist(reason);
    if (walk.empty()) {
        Flags |= driver_flag::primary | driver_flag::multiple_unit;
        BindVehicles();
        return 1;
    }
    BindVehicles();
    // A driver who did not get the train must not change its vehicles, so claiming and preparing
    // are skipped.
    if (!Primary()) {
        return 1;
    }
    claim_vehicles(walk);
    prepare_vehicles(walk);
    if (reason == 8 && coupled_by_control(*Vehicle->Physics)) {
        SyncReverser(); // the taken-over cab's controls follow the vehicle
    }
    int const order = CurrentOrder();
    if ((order & 0x1e0) != 0) {
        set_up_brakes(walk, order);
    }
    bool const joined = FirstVehicle != nullptr && LastVehicle != nullptr &&
                        FirstVehicle->IsCoupledWith(LastVehicle, coupling::control);
    Flags = joined ? Flags | driver_flag::controlled_ends : Flags & ~driver_flag::controlled_ends;
    if (Mover != nullptr && Mover->LightsListSize > 0) {
        Vehicle->UpdateConsistLights();
    }
    SetReactionParameters();
    SetHint(hint_door_locks_on);
    // Runs after the brake set-up because it reads heavy_brake_class, which is decided there.
    check_consist_heating(order);
    return 1;
}

std::vector<TDynamicObject *> TAutoDriver::walk_consist(int reason)
{
    vehicle_count = 0;
    // The active cab decides which end the walk starts from; with none active, the occupied cab
    // does. A negative cab starts at end 1, others at end 0.
    int const cab = Mover->ActiveCab != 0 ? Mover->ActiveCab : Mover->OccupiedCab;
    TDynamicObject *front = nullptr;
    auto const walk = consist_from(Vehicle, cab < 0 ? 1 : 0, front, walk_front_end);
    consist_length = 0.0;
    consist_mass = 0.0;
    // -1 stands for no limit, both here and in a vehicle's Vmax, so such vehicles are left out of
    // the minimum: -1, 120 and 100 give 100.
    lowest_vmax = -1.0;
    // Assumed true until a vehicle of another type clears it, so one such vehicle anywhere in the
    // train is enough.
    Flags |= driver_flag::multiple_unit;
    bool objected = false;
    for (auto *vehicle : walk) {
        auto *other = vehicle->Driver.get();
        if (other != nullptr && other != this && other->Primary()) {
            objected |= !take_over_from(*other);
        }
        ++vehicle_count;
        LastVehicle = vehicle;
        auto const &physics = *vehicle->Physics;
        consist_length += physics.L;
        consist_mass += physics.TotalMass;
        if (physics.Vmax != -1.0) {
            lowest_vmax = lowest_vmax == -1.0 ? physics.Vmax : std::min(lowest_vmax, physics.Vmax);
        }
        if (physics.Type != 5 && physics.Type != 7) {
            Flags &= ~driver_flag::multiple_unit;
        }
    }
    if (!walk.empty()) {
        FirstVehicle = front;
    }
    // another active driver that keeps its train leaves this one unchecked
    Flags = objected ? Flags & ~driver_flag::primary : Flags | driver_flag::primary;
    return walk;
}

bool TAutoDriver::take_over_from(TAutoDriver &other)
{
    // Taking over needs this driver to be primary, with an active cab and the brake handle not
    // below -1. Otherwise the other driver stays primary, and walk_consist drops this one's
    // primary flag.
    if (!Primary() || Mover->ActiveCab == 0 || Mover->BrakeHandlePos < -1) {
        return false; // the other driver keeps its train
    }
    other.Flags &= ~driver_flag::primary;
    if (other.Mover != nullptr) {
        double const running = handle_running_position(*other.Mover);
        // The other driver's handle goes to its running position, or 0 without a handle, and its
        // wanted brake setting is kept within -2 to 6.
        other.Mover->SetBrakeHandlePosition(running);
        other.brake_wanted = std::clamp(running, -2.0, 6.0);
    }
    return true;
}

void TAutoDriver::claim_vehicles(std::vector<TDynamicObject *> const &walk)
{
    std::uint32_t bit = 1;
    // the front vehicle's leading coupler faces the rest of the walk, the others follow from it
    int value = walk_front_end == 0 ? 1 : -1;
    for (auto *vehicle : walk) {
        if (vehicle->Physics->EnginePowerSource.SourceType == power_source_kind::current_collector) {
            // Vehicles fed by a current collector get separate bits in walk order, 1, 2, 4 and so
            // on; others use up no bit.
            vehicle->DriverMaskBit = bit;
            bit <<= 1;
        }
        // Each call returns the value for the next vehicle, so the vehicles must be handled in
        // walk order.
        value = vehicle->SetDirection(value);
        vehicle->ControllingDriver = this;
    }
}

void TAutoDriver::prepare_vehicles(std::vector<TDynamicObject *> const &walk)
{
    heating_wanted_by_cars = false;
    // The first vehicle is counted here, which is why the loop below leaves it out.
    powered_count = FirstVehicle != nullptr && powered(FirstVehicle) ? 1 : 0;
    for (auto *vehicle : walk) {
        auto &physics = *vehicle->Physics;
        if (vehicle != Vehicle) {
            // Vehicles not joined by a control coupling get their battery, heating and converter
            // switched on one by one. Those that are joined are only counted if powered.
            if (!Vehicle->IsCoupledWith(vehicle, coupling::control)) {
                physics.SetBattery(true, 0);
                if (physics.HeatingPowerSource.SourceType != power_source_kind::none) {
                    physics.SetHeating(true, 0);
                    physics.SetConverter(true, 0);
                    heating_wanted_by_cars = true;
                }
            } else if (powered(vehicle) && vehicle != FirstVehicle) {
                ++powered_count;
            }
        }
        if (vehicle->Destination == "none") {
            vehicle->UpdateDestinationSigns(timetable.TrainName, timetable.relation_to);
        }
        if (AIControlled) {
            vehicle->SetLights(0, 0);
        }
    }
}

void TAutoDriver::check_consist_heating(int order)
{
    if (PowerMover == nullptr) {
        return;
    }
    int const kind = PowerMover->Type;
    // These two kinds always want heating. Other trains need the heavy brake class, unpowered
    // vehicles, an order in the 0x180 mask, and cars with a heating source. With exactly one
    // powered vehicle, the heating coupling must also run from end to end.
    bool wanted = kind == train_type::ezt || kind == train_type::dmu;
    if (!wanted) {
        bool const heating_line = powered_count != 1 || (FirstVehicle != nullptr && LastVehicle != nullptr &&
                                                         FirstVehicle->IsCoupledWith(LastVehicle, coupling::heating));
        wanted = heavy_brake_class && vehicle_count > powered_count && (order & 0x180) != 0 && heating_line &&
                 heating_wanted_by_cars;
    }
    // Only a hint is given, and only when the present state differs from the wanted one; the
    // heating is not switched here.
    if (wanted != PowerMover->HeatingOn) {
        SetHint(wanted ? hint_consist_heating_on : hint_consist_heating_off);
    }
}

// Counts the unpowered vehicles by what their brakes offer, picks one plan for the train, and
// applies it vehicle by vehicle.
void TAutoDriver::set_up_brakes(std::vector<TDynamicObject *> const &walk, int order)
{
    int r = 0;
    int g = 0;
    int n = 0;
    for (auto const *vehicle : walk) {
        auto const &physics = *vehicle->Physics;
        if (physics.PWR >= powered_kw) {
            continue;
        }
        if (offers(physics, 4)) {
            ++r;
        } else if (offers(physics, 1)) {
            ++g;
        } else {
            ++n;
        }
    }
    int plan = 20;
    // Few G-only vehicles lead to plans 18 or 20: three of them with five that offer neither R nor
    // G give 18, because 3 is below 4, while eight with R give 20. Twenty G-only vehicles fail the
    // test and go by size: 400 m and 1000000 of mass give plan 4.
    if (r + g + n > 0 && g < std::min(r + n, 4)) {
        plan = 16 + (g > 0 && r < g + n ? 2 : 4);
    } else if (consist_length < 300.0 && consist_mass < 600000.0) {
        plan = 2;
    } else if (consist_length < 500.0 && consist_mass < 1300000.0) {
        plan = 4;
    } else {
        plan = 1;
    }
    int unpowered_in_row = 0;
    for (auto *vehicle : walk) {
        auto &physics = *vehicle->Physics;
        unpowered_in_row = physics.PWR > powered_kw ? 0 : unpowered_in_row + 1;
        // A driver who is not computer-controlled keeps the brake delay chosen for their own
        // vehicle; the other vehicles follow the plan.
        if (vehicle != Vehicle || AIControlled) {
            physics.SetBrakeDelay(delay_for(physics, plan, unpowered_in_row));
        }
        physics.DecreaseManualBrake(20);
        if (physics.Brake != nullptr) {
            physics.Brake->Status &= ~brake_status::antislip_add;
        }
    }
    if (AIControlled) {
        // The first mode offered wins, so a brake with G, P and R is set to R.
        for (int mode : {8, 4, 2, 1}) {
            if (offers(*Mover, mode)) {
                Mover->SetBrakeDelay(mode);
                break;
            }
        }
    }
    brake_plan = plan;
    // Cleared before every set-up, so curves from an earlier consist do not remain when they are
    // not filled again.
    brake_force_table_low.fill(0.0);
    brake_force_table_high.fill(0.0);
    if ((order & 0x60) != 0) {
        int const kind = PowerMover != nullptr ? PowerMover->Type : 0;
        if (kind == train_type::ezt) {
            deceleration_limit = Mover->EngineType == engine_type::electric_induction_motor ? -0.45 : -0.55;
        } else {
            deceleration_limit = kind == train_type::dmu ? -0.45 : -0.2;
        }
    }
    BindVehicles();
    // the electro-pneumatic control serves the brake worked by the handle's named positions
    Mover->SetEpBrakeControl(brake_control_kind == 2);
    if ((order & 0x180) != 0) {
        fill_brake_curves(walk);
    }
    set_brake_class();
    set_deceleration_limit(plan);
}

void TAutoDriver::fill_brake_curves(std::vector<TDynamicObject *> const &walk)
{
    if (!(consist_mass > 0.0)) {
        return; // no mass: the curves stay zero
    }
    // Speeds are taken at the middle of 20 equal bands up to Vmax. For a Vmax of 120, v is 3 and
    // the samples are 3, 9, 15 and so on up to 117.
    double const v = Mover->Vmax * 0.5 / 20.0;
    for (int k = 0; k < 20; ++k) {
        double const velocity = (2 * k + 1) * v;
        double f1 = 0.0;
        double f2 = 0.0;
        for (auto *vehicle : walk) {
            f1 += vehicle->Physics->BlockBrakeForce(0.25, velocity);
            f2 += vehicle->Physics->BlockBrakeForce(1.0, velocity);
        }
        double const offset = k < 10 ? 3.0 : 23.0;
        auto const index = static_cast<std::size_t>(k);
        // The gain from a quarter to full braking, divided by mass, is spread over twelve parts.
        // The low curve holds the quarter-braking value plus a part that grows with speed: for a
        // Vmax of 120 that part is 0.012 in entry 0 and 0.186 in entry 19.
        brake_force_table_high[index] = (f2 - f1) / (12.0 * consist_mass);
        brake_force_table_low[index] = v * 0.001 * (2 * k + 1 + offset) + f1 / consist_mass;
    }
}

void TAutoDriver::set_brake_class()
{
    int const kind = PowerMover != nullptr ? PowerMover->Type : 0;
    bool const rail = is_rail(Mover);
    bool const locomotive_brake = (Mover->BrakeDelayMode & 1) != 0; // the G delay set up above
    loco_hauled = rail && kind != train_type::ezt && kind != train_type::dmu && !locomotive_brake;
    if (rail && locomotive_brake) {
        heavy_brake_class = true;
        // The vehicle count is tested before the division. Forty vehicles with a mass of 2400000
        // average 60000 and pass the last test. Without filled curves the first test fails, so the
        // train is not heavy.
        heavy_train = brake_force_table_low[0] > 0.4 && vehicle_count > powered_count && vehicle_count > 0 &&
                      consist_mass / vehicle_count > 50000.0;
        brake_step_up = 1.25;
    } else {
        heavy_brake_class = false;
        heavy_train = false;
        brake_step_up = 1.0;
    }
    brake_step_down = 0.25;
}

void TAutoDriver::set_deceleration_limit(int plan)
{
    int const kind = PowerMover != nullptr ? PowerMover->Type : 0;
    // The last entry belongs to the highest speed band, so the limit rests on the braking
    // available near Vmax.
    double const low = brake_force_table_low[19];
    double const high = brake_force_table_high[19];
    if (kind == train_type::ezt) {
        double const floor = Mover->EngineType == engine_type::electric_induction_motor ? -0.6 : -0.75;
        double const reach = brake_control_kind == 2 ? -low - 8.0 * high : -low - 4.0 * high;
        // Limits are negative, so the larger one is the gentler. With low 0.3, high 0.05 and
        // control kind 2 the reach is -0.7; the induction motor floor raises it to -0.6, while the
        // other floor of -0.75 leaves it alone.
        deceleration_limit = std::max(reach, floor);
    } else if (kind == train_type::dmu) {
        // Plans below 17 are those chosen by length and mass. They count one step of the high
        // curve and 0.005 per metre, so 600 m gives a length factor of 4. The others count four
        // steps and 0.004 per metre.
        deceleration_limit = std::max(-low - 8.0 * high, -0.75);
    } else if (plan < 17) {
        length_factor = 1.0 + consist_length * 0.005;
        deceleration_limit = -low - high;
    } else {
        length_factor = 1.0 + consist_length * 0.004;
        deceleration_limit = -low - 4.0 * high;
    }
}
