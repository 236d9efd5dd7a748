// The door commands: open, close and toggle per side, all doors, permits and their presets, steps, mode, lock, departure signal, mirrors.
#include <cstddef>

#include "cab/cab_door_sides.h"
#include "cab/cab_handler_families.h"
#include "cab/cab_handler_patterns.h"
#include "core/command_ids.h"
#include "physics/vehicle_physics.h"

namespace {

using namespace cab_handlers;

// The door controls kinds that let the cab's driver open or close the doors.
bool driver_controlled(int kind) {
    // Opening and closing are tested apart, with OpenCtrl and CloseCtrl, so a vehicle may let the
    // driver do one and not the other.
    return kind == 1 || kind == 4;
}

// A door side as the driver sees it from the active cab.
struct door_side {
    // This is the driver's left or right, not a vehicle side; side_index() must translate it
    // before it goes to the mover.
    cab_doors::side seen;
    // The switches are pointers to members, applied with cab.*, so one handler template serves
    // both sides of whichever cab is passed in.
    TCabGauge TDriverCab::*side_sw;
    TCabGauge TDriverCab::*on_sw;
    TCabGauge TDriverCab::*off_sw;
    TCabGauge TDriverCab::*permit_sw;
};

// The two sides are constants with static storage, which lets the templates below take them as
// reference arguments.
constexpr door_side left_side{cab_doors::side::left, &TDriverCab::door_left_sw, &TDriverCab::doorlefton_sw,
                              &TDriverCab::doorleftoff_sw, &TDriverCab::doorleftpermit_sw};
constexpr door_side right_side{cab_doors::side::right, &TDriverCab::door_right_sw, &TDriverCab::doorrighton_sw,
                               &TDriverCab::doorrightoff_sw, &TDriverCab::doorrightpermit_sw};

// The vehicle side index the mover's door operations take.
int side_index(TDriverCab const &cab, door_side const &side) {
    // The result depends on the active cab, so it is worked out for each command and must not be
    // kept across a cab change.
    return cab_doors::record(cab.active_cab, side.seen);
}

// Needs a vehicle whose doors the driver may open and at least one of the two switches; otherwise
// neither the doors nor the switches are touched.
template <door_side const &Side>
void door_open(TDriverCab &cab, command_packet const &packet) {
    auto *mover = cab.occupied_mover;
    auto &on_sw = cab.*Side.on_sw;
    auto &side_sw = cab.*Side.side_sw;
    if (mover == nullptr || !driver_controlled(mover->OpenCtrl) || (!exists(on_sw) && !exists(side_sw))) {
        return;
    }
    if (pressed(packet)) {
        mover->CommandDoors(side_index(cab, Side), true, cab_range);
        move(cab, exists(on_sw) ? on_sw : side_sw, 1.f);
    } else if (released(packet)) {
        // Only the separate on switch springs back. A combined side switch stays at 1, which
        // door_toggle later reads as open.
        move(cab, on_sw, 0.f);
    }
}

template <door_side const &Side>
void door_close(TDriverCab &cab, command_packet const &packet) {
    auto *mover = cab.occupied_mover;
    auto &off_sw = cab.*Side.off_sw;
    auto &side_sw = cab.*Side.side_sw;
    if (mover == nullptr || !driver_controlled(mover->CloseCtrl) || (!exists(off_sw) && !exists(side_sw))) {
        return;
    }
    int const side = side_index(cab, Side);
    // with the automatic closure warning a held close command sounds the warning, and its release closes
    bool const warns = mover->DoorClosureWarningAuto;
    // Without the warning the doors close at the press and the release only returns the switch.
    // With it the press starts the signal alone, so a release must follow for the doors to close.
    if (pressed(packet)) {
        if (warns) {
            mover->SetDepartureSignal(true, cab_range);
        } else {
            mover->CommandDoors(side, false, cab_range);
        }
        // A separate off switch is pressed to 1 and let go later, while the combined switch is
        // simply put to its closed position, 0. The combined switch is not moved when an off
        // switch exists.
        if (exists(off_sw)) {
            move(cab, off_sw, 1.f);
        } else {
            move(cab, side_sw, 0.f);
        }
    } else if (released(packet)) {
        if (warns) {
            mover->SetDepartureSignal(false, cab_range);
            mover->CommandDoors(side, false, cab_range);
        }
        move(cab, off_sw, 0.f);
    }
}

template <door_side const &Side>
void door_toggle(TDriverCab &cab, command_packet const &packet) {
    auto *mover = cab.occupied_mover;
    // Repeats are dropped here, so whatever passes the pressed block below is treated as the
    // release.
    if (mover == nullptr || repeated(packet)) {
        return;
    }
    auto &on_sw = cab.*Side.on_sw;
    auto &off_sw = cab.*Side.off_sw;
    // where the switches were put, which they show from the next frame on
    bool const open = (cab.*Side.side_sw).GetDesiredValue() > 0.5f || on_sw.GetDesiredValue() > 0.5f;
    // a cab that closes its doors only with the all-doors switch cannot close one side
    bool const closes_all_only = exists(cab.dooralloff_sw) && !exists(off_sw);
    if (pressed(packet)) {
        if (!open) {
            door_open<Side>(cab, packet);
        } else if (!closes_all_only) {
            door_close<Side>(cab, packet);
        }
        return;
    }
    // The switches are read again after the press has moved them. With a combined switch alone, a
    // closing press has put it to 0, so open is false and the release goes to door_close. With an
    // off switch the combined one may still stand at 1; then the running departure signal shows
    // that a close is pending, and door_close must get the release to carry it out.
    if (open && !(mover->DoorClosureWarningAuto && mover->DepartureSignalOn)) {
        door_open<Side>(cab, packet);
    } else {
        if (closes_all_only) {
            return;
        }
        door_close<Side>(cab, packet);
    }
    // door_open lets go only of the on switch and door_close only of the off switch. After a close
    // without warning the release may have gone to door_open, so both are returned here.
    move(cab, off_sw, 0.f);
    move(cab, on_sw, 0.f);
}

void door_open_all(TDriverCab &cab, command_packet const &packet) {
    auto *mover = cab.occupied_mover;
    if (mover == nullptr || !require_control(cab.doorallon_sw, packet, missing::open_all_doors)
        || !driver_controlled(mover->OpenCtrl)) {
        return;
    }
    if (pressed(packet)) {
        // Both vehicle sides are commanded by index, so the active cab does not matter and no
        // translation is needed.
        mover->CommandDoors(0, true, cab_range);
        mover->CommandDoors(1, true, cab_range);
        move(cab, cab.doorallon_sw, 1.f);
    } else if (released(packet)) {
        move_quietly(cab.doorallon_sw, 0.f);
    }
}

bool delayed(TCabGauge const &gauge) {
    // Bit 4 marks a switch that acts on release. Type 6 is 4 + 2, so it is both delayed and a push
    // button; type 2 is not delayed.
    return (gauge.Type() & 4) != 0;
}

void close_both(TVehiclePhysics &mover) {
    mover.CommandDoors(0, false, cab_range);
    mover.CommandDoors(1, false, cab_range);
}

void door_close_all(TDriverCab &cab, command_packet const &packet) {
    auto *mover = cab.occupied_mover;
    if (mover == nullptr || !require_control(cab.dooralloff_sw, packet, missing::close_all_doors)
        || !driver_controlled(mover->CloseCtrl)) {
        return;
    }
    if (pressed(packet)) {
        if (mover->DepartureSignalOn) {
            mover->SetDepartureSignal(false, cab_range);
        }
        // The doors are closed exactly once per press and release: here for an ordinary switch, in
        // the release branch for a delayed one.
        if (!delayed(cab.dooralloff_sw)) {
            close_both(*mover);
        }
        // The side switches go to 0 already at the press, even when a delayed switch closes the
        // doors later. Left at 1, they would make the next door_toggle try to close instead of
        // open.
        move(cab, cab.door_left_sw, 0.f);
        move(cab, cab.door_right_sw, 0.f);
        move(cab, cab.dooralloff_sw, 1.f);
    } else if (released(packet)) {
        mover->SetDepartureSignal(false, cab_range);
        if (delayed(cab.dooralloff_sw)) {
            close_both(*mover);
        }
        move(cab, cab.dooralloff_sw, 0.f);
    }
}

// "doorpermitleft" takes every switch with bit 2 for a push button, "doorpermitright" only type 2.
template <door_side const &Side>
bool permit_push_button(TCabGauge const &gauge) {
    // Type 6 shows the difference: 6 & 2 is 2, so the left switch is a push button, but 6 == 2
    // fails, so the right one is a toggle.
    return Side.seen == cab_doors::side::left ? (gauge.Type() & 2) != 0 : gauge.Type() == 2;
}

template <door_side const &Side>
void door_permit(TDriverCab &cab, command_packet const &packet) {
    auto *mover = cab.occupied_mover;
    // A vehicle with a list of permit presets is left alone here; its permits are chosen through
    // door_permit_preset.
    if (mover == nullptr || repeated(packet) || !mover->DoorPermitList.empty()) {
        return;
    }
    auto &permit_sw = cab.*Side.permit_sw;
    int const side = side_index(cab, Side);
    // The timers are indexed by vehicle side, the same index the permit itself uses, not by the
    // driver's left or right.
    auto &timer = cab.door_timers[static_cast<std::size_t>(side)];
    if (permit_push_button<Side>(permit_sw)) {
        if (pressed(packet)) {
            mover->SetDoorPermit(side, true, cab_range);
            move(cab, permit_sw, 1.f);
            timer = mover->DoorOpenWithPermit;
        } else {
            // Letting go returns the button and overwrites the timer, but does not withdraw the
            // permit given at the press.
            move(cab, permit_sw, 0.f);
            timer = -1.f;
        }
        return;
    }
    if (pressed(packet)) {
        // A toggle switch decides by its own position rather than by the mover's state: at 0 it
        // gives the permit and goes to 1, at 1 it withdraws it and goes to 0. The release does
        // nothing.
        bool const permit = permit_sw.GetDesiredValue() <= 0.5f;
        mover->SetDoorPermit(side, permit, cab_range);
        move(cab, permit_sw, permit ? 1.f : 0.f);
    }
}

template <int Step>
void door_permit_preset(TDriverCab &cab, command_packet const &packet) {
    auto *mover = cab.occupied_mover;
    if (mover == nullptr || !pressed(packet)) {
        return;
    }
    mover->NextDoorPermitPreset(Step, cab_range);
    // The preset number is read after the step and used directly as the switch position, so preset
    // 2 puts the switch at 2.
    move(cab, cab.doorpermitpreset_sw, static_cast<float>(mover->DoorPermitListDefault), fallback_sound::controller);
}

void door_step_toggle(TDriverCab &cab, command_packet const &packet) {
    auto *mover = cab.occupied_mover;
    if (mover == nullptr || repeated(packet)) {
        return;
    }
    auto &step_sw = cab.doorstep_sw;
    bool const push = (step_sw.Type() & 2) != 0;
    if (pressed(packet)) {
        if (!delayed(step_sw)) {
            mover->SetDoorStep(!mover->DoorStepOn, cab_range);
        }
        // DoorStepOn is read after the change above, so an ordinary toggle switch shows the new
        // state. A push button goes to 1 whatever the state and returns at the release.
        move_quietly(step_sw, push || mover->DoorStepOn ? 1.f : 0.f);
    } else {
        if (delayed(step_sw)) {
            mover->SetDoorStep(!mover->DoorStepOn, cab_range);
        }
        if (push) {
            move_quietly(step_sw, 0.f);
        }
    }
}

void door_mode_toggle(TDriverCab &cab, command_packet const &packet) {
    // No switch is asked for, so the mode can be changed in a cab that has no control for it.
    if (cab.occupied_mover != nullptr && pressed(packet)) {
        cab.occupied_mover->SetDoorMode(!cab.occupied_mover->DoorMode, cab_range);
    }
}

void door_lock_toggle(TDriverCab &cab, command_packet const &packet) {
    auto *mover = cab.occupied_mover;
    if (mover == nullptr || !pressed(packet) || !require_control(cab.door_signalling_sw, packet, missing::door_lock)) {
        return;
    }
    // The new state is worked out once, before the call, so the command and the switch get the
    // same value even though the call may change DoorLockOn.
    bool const lock = !mover->DoorLockOn;
    mover->SetDoorLock(lock, cab_range);
    move(cab, cab.door_signalling_sw, lock ? 1.f : 0.f);
}

void departure_announce(TDriverCab &cab, command_packet const &packet) {
    auto *mover = cab.occupied_mover;
    if (mover == nullptr || !require_control(cab.departure_signal_bt, packet, missing::departure_signal)) {
        return;
    }
    if (pressed(packet)) {
        if (!mover->DepartureSignalOn) {
            mover->SetDepartureSignal(true, cab_range);
        }
        move(cab, cab.departure_signal_bt, 1.f);
    } else if (released(packet)) {
        // The release ends the signal without asking who started it, so it also stops one begun by
        // a held close command.
        mover->SetDepartureSignal(false, cab_range);
        move(cab, cab.departure_signal_bt, 0.f);
    }
}

// "mirrors_sw:" follows the flag by itself.
void mirrors_toggle(TDriverCab &cab, command_packet const &packet) {
    if (cab.occupied_mover != nullptr && pressed(packet)) {
        // The flag is written straight to the occupied vehicle, without the range that the door
        // commands pass along.
        cab.occupied_mover->MirrorsHeld = !cab.occupied_mover->MirrorsHeld;
    }
}

// Each side or step has its own instance of a handler template. The size comes from the list, so a
// new command needs only its line here.
constexpr cab_handler_entry entries[] = {
    {commands::doortoggleleft, door_toggle<left_side>},
    {commands::doortoggleright, door_toggle<right_side>},
    {commands::doorpermitleft, door_permit<left_side>},
    {commands::doorpermitright, door_permit<right_side>},
    {commands::doorpermitpresetactivatenext, door_permit_preset<1>},
    {commands::doorpermitpresetactivateprevious, door_permit_preset<-1>},
    {commands::dooropenleft, door_open<left_side>},
    {commands::dooropenright, door_open<right_side>},
    {commands::dooropenall, door_open_all},
    {commands::doorcloseleft, door_close<left_side>},
    {commands::doorcloseright, door_close<right_side>},
    {commands::doorcloseall, door_close_all},
    {commands::doorsteptoggle, door_step_toggle},
    {commands::doormodetoggle, door_mode_toggle},
    {commands::mirrorstoggle, mirrors_toggle},
    {commands::departureannounce, departure_announce},
    {commands::doorlocktoggle, door_lock_toggle},
};

} // namespace

cab_handler_family door_handlers() {
    return entries;
}
