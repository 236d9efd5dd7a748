// Door mechanics: requests, permit and speed lock turned into door and step travel per side.
#include "physics/vehicle_physics.h"

#include <algorithm>

#include "physics/physics_types.h"

namespace {

constexpr double lock_speed_kmh = 10.0;
constexpr int rotating_doors = 2;

namespace door_control {
constexpr int passenger = 0;
constexpr int driver = 1;
constexpr int automatic = 2;
constexpr int conductor = 3;
constexpr int mixed = 4;
} // namespace door_control

// Who may work the doors, and whether they have power; the same for both sides in one step.
struct door_rules {
    bool passengers_open;
    bool remote_open;
    bool passengers_close;
    bool remote_close;
    bool supplied;
};

bool remote_kind(int control) {
    return control == door_control::driver || control == door_control::conductor || control == door_control::mixed;
}

bool passenger_kind(int control) {
    return control == door_control::passenger || control == door_control::mixed;
}

bool door_supply(TVehiclePhysics const &vehicle) {
    if (vehicle.DoorVoltage == 0.f) {
        return true;
    }
    if (vehicle.DoorVoltage == 24.f) {
        return vehicle.BatteryCircuitOn || vehicle.PowerCircuitOn;
    }
    if (vehicle.DoorVoltage == 110.f) {
        return vehicle.PowerCircuitOn;
    }
    return false;
}

door_rules rules_of(TVehiclePhysics const &vehicle) {
    return {!vehicle.DoorMode && passenger_kind(vehicle.OpenCtrl), remote_kind(vehicle.OpenCtrl),
        !vehicle.DoorMode && passenger_kind(vehicle.CloseCtrl), remote_kind(vehicle.CloseCtrl), door_supply(vehicle)};
}

void update_door_state(TVehiclePhysics const &vehicle, TDoorState &door) {
    double const step_full = vehicle.PlatformMaxShift != 0.f ? 1.0 : 0.0;
    door.IsOpen = door.Position >= vehicle.DoorMaxShift && (!vehicle.DoorStepOn || door.StepPosition >= step_full);
    door.IsClosed = door.Position <= 0.f && door.StepPosition <= 0.f;
    door.DoorShut = door.Position <= 0.f;
}

void move_door(TVehiclePhysics const &vehicle, TDoorState &door, door_rules const &rules, double dt) {
    if (door.IsOpening) {
        bool const from_passenger = rules.passengers_open && door.LocalOpen;
        bool const from_remote = rules.remote_open && door.RemoteOpen && vehicle.DoorAutoCloseRemote;
        door.AutoCloseTimer = (from_passenger || from_remote) ? vehicle.DoorStayOpen : -1.f;
        if (!(door.StepOpening && vehicle.DoorOpenMethod != rotating_doors)) {
            door.OpenTimer += dt;
            if (door.OpenTimer > vehicle.DoorOpenDelay) {
                door.Position = static_cast<float>(std::min<double>(door.Position + vehicle.OpenSpeed * dt, vehicle.DoorMaxShift));
            }
        }
        door.CloseTimer = 0.0;
    }
    if (door.IsClosing) {
        door.CloseTimer += dt;
        if (door.CloseTimer > vehicle.DoorCloseDelay) {
            door.Position = static_cast<float>(std::max(door.Position - vehicle.CloseSpeed * dt, 0.0));
        }
        door.OpenTimer = 0.0;
    }
}

void move_step(TVehiclePhysics const &vehicle, TDoorState &door, double dt) {
    if (door.StepOpening) {
        door.StepPosition = static_cast<float>(std::min(door.StepPosition + vehicle.PlatformSpeed * dt, 1.0));
    }
    // The step of a multiple unit stays out until its door is shut.
    bool const holds_step = (vehicle.Type == train_type::ezt || vehicle.Type == train_type::dmu) && !door.DoorShut;
    if (door.StepClosing && !holds_step) {
        door.StepPosition = static_cast<float>(std::max(door.StepPosition - vehicle.PlatformSpeed * dt, 0.0));
    }
}

void step_side(TVehiclePhysics &vehicle, TDoorState &door, door_rules const &rules, double dt) {
    bool const locked = vehicle.DoorsLocked;
    if (vehicle.DoorPermitList.empty() && (locked || door.RemoteClose)) {
        door.Permit = false;
    }
    update_door_state(vehicle, door);
    bool const lacks_permit = vehicle.DoorNeedPermit && !door.Permit;

    door.LocalOpen = door.LocalOpen && !door.IsOpen && !lacks_permit;
    door.RemoteOpen = (door.RemoteOpen && !door.IsOpen && !lacks_permit) || (door.RemoteOpen && vehicle.DoorMode);
    door.LocalClose = door.LocalClose && !door.IsClosed && !(door.RemoteOpen && rules.remote_open);
    door.RemoteClose = door.RemoteClose && !door.IsClosed && !(door.LocalOpen && rules.passengers_open);

    bool const open_demand = (rules.passengers_open && door.LocalOpen) || (rules.remote_open && door.RemoteOpen)
        || (vehicle.OpenCtrl == door_control::automatic && !lacks_permit && !door.IsOpen);
    bool const auto_close = (vehicle.DoorAutoCloseVel != -1.f && vehicle.SpeedKmh > vehicle.DoorAutoCloseVel)
        || (door.AutoCloseTimer != -1.f && door.AutoCloseTimer <= 0.f) || lacks_permit;
    bool const close_demand = (door.RemoteClose && rules.remote_close) || (door.LocalClose && rules.passengers_close)
        || (auto_close && door.IsOpen);

    door.IsOpening = rules.supplied && !door.IsOpen && !close_demand && (door.IsOpening || (open_demand && !locked));
    door.IsClosing = rules.supplied && !door.IsClosed && !open_demand && (door.IsClosing || close_demand);
    door.StepOpening = vehicle.PlatformMaxShift != 0.f && vehicle.DoorStepOn && !locked && door.StepPosition < 1.f
        && door.IsOpening;
    bool const step_may_go_in = !vehicle.DoorStepOn || (vehicle.DoorNeedPermit ? !door.Permit : door.IsClosing);
    door.StepClosing = door.StepPosition > 0.f && step_may_go_in
        && (door.CloseTimer > vehicle.DoorCloseDelay || door.DoorShut);

    move_door(vehicle, door, rules, dt);
    move_step(vehicle, door, dt);
}

void count_auto_close(TVehiclePhysics &vehicle, double dt) {
    bool const any_open = vehicle.Doors[0].IsOpen || vehicle.Doors[1].IsOpen;
    if (!any_open || !(vehicle.DoorStayOpen > 0.f)) {
        return;
    }
    bool const exchanging = (vehicle.LoadStatus & 3) != 0;
    for (auto &door : vehicle.Doors) {
        if (!door.IsOpen) {
            continue;
        }
        if (exchanging) {
            // Doors stay open while loading.
            if (door.AutoCloseTimer != -1.f) {
                door.AutoCloseTimer = vehicle.DoorStayOpen;
            }
        } else if (door.AutoCloseTimer > 0.f) {
            door.AutoCloseTimer = static_cast<float>(door.AutoCloseTimer - dt);
        }
    }
}

} // namespace

void TVehiclePhysics::StepDoors(double dt) {
    if (DoorMaxShift == 0.f) {
        return;
    }
    door_rules const rules = rules_of(*this);
    DoorsLocked = DoorBlocked && DoorLockOn && SpeedKmh >= lock_speed_kmh;
    for (auto &door : Doors) {
        step_side(*this, door, rules, dt);
    }
    count_auto_close(*this, dt);
}
