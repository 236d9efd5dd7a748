// The safety-device, radio and horn command handlers.
#include <algorithm>
#include <array>

#include "cab/cab_handler_families.h"
#include "cab/cab_handler_patterns.h"
#include "core/command_ids.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "events/event_registry.h"
#include "physics/vehicle_physics.h"
#include "scene/world_region.h"
#include "vehicle/dynamic_object.h"

namespace {

using namespace cab_handlers;

constexpr int first_channel = 1;
constexpr int last_channel = 10; // also the channel of the radio-stop test
// One eighth is exact in binary, so from 0 eight steps reach 1 without rounding drift.
constexpr float volume_step = 0.125f;
constexpr int radio_call_code = -3;

namespace horn {
// Each horn has its own bit so that they can sound together: low and high make 3.
constexpr int low = 1;
constexpr int high = 2;
constexpr int whistle = 4;
} // namespace horn

// This version gives write access, which step_channel needs to change RadioChannel. The pointer is
// borrowed and may be null.
TAutoDriver *driver_of(TDriverCab &cab) {
    return cab.occupied_vehicle != nullptr ? cab.occupied_vehicle->Driver.get() : nullptr;
}

// Without a driver the radio stays on the first channel.
int radio_channel(TDriverCab &cab) {
    // The default has an effect on its users: without a driver, radio_stop_test cannot meet its
    // channel 10 condition, while radio_call3_send passes its channel test.
    auto const *driver = driver_of(cab);
    return driver != nullptr ? driver->RadioChannel : first_channel;
}

// Radio-stops and calls go out only from a switched-on radio with power.
bool radio_ready(TDriverCab const &cab) {
    // Either the battery or the power circuit is enough, but RadioOn is needed in both cases. A
    // missing mover counts as not ready.
    auto const *mover = cab.occupied_mover;
    return mover != nullptr && mover->RadioOn && (mover->BatteryCircuitOn || mover->PowerCircuitOn);
}

// A push button: 1 while pressed, 0 after the release.
void follow_button(TDriverCab &cab, command_packet const &packet, TCabGauge &button) {
    if (pressed(packet)) {
        move(cab, button, 1.f);
    } else if (released(packet)) {
        move(cab, button, 0.f);
    }
}

// ---------------------------------------------------------------- safety devices

void alerter_acknowledge(TDriverCab &cab, command_packet const &packet) {
    auto &safety = cab.occupied_mover->SafetySystem;
    if (pressed(packet)) {
        move(cab, cab.security_reset_bt, 1.f);
        // The press is reported just for a fitted device; the release below is passed on without
        // that test.
        if (safety.Fitted()) {
            safety.AckButtonDown();
        }
    } else if (released(packet)) {
        move(cab, cab.security_reset_bt, 0.f);
        safety.AckButtonUp();
    }
}

void cab_signal_acknowledge(TDriverCab &cab, command_packet const &packet) {
    auto &safety = cab.occupied_mover->SafetySystem;
    // While MagnetPassed is set this command has no effect. Otherwise the alarm and its time are
    // cleared together, so the next alarm starts counting from 0.
    if (pressed(packet) && safety.Alarm && !safety.MagnetPassed) {
        safety.Alarm = false;
        safety.AlarmTime = 0.0;
    }
}

// ---------------------------------------------------------------- radio

void set_radio(TDriverCab &cab, command_packet const &packet, bool on) {
    if (pressed(packet)) {
        cab.occupied_mover->RadioOn = on;
    }
}

void radio_toggle(TDriverCab &cab, command_packet const &packet) {
    // The opposite state is worked out for each packet, but set_radio uses it on the press alone,
    // so the release does not flip the radio back.
    set_radio(cab, packet, !cab.occupied_mover->RadioOn);
}

void radio_enable(TDriverCab &cab, command_packet const &packet) {
    set_radio(cab, packet, true);
}

void radio_disable(TDriverCab &cab, command_packet const &packet) {
    set_radio(cab, packet, false);
}

void step_channel(TDriverCab &cab, command_packet const &packet, int step, TCabGauge &button) {
    // The button moves even without a driver; the channel then stays as it is, because it is
    // stored in the driver.
    follow_button(cab, packet, button);
    auto *driver = driver_of(cab);
    if (!pressed(packet) || driver == nullptr) {
        return;
    }
    // The ends do not wrap: 10 + 1 stays 10, and 1 - 1 stays 1.
    driver->RadioChannel = std::clamp(driver->RadioChannel + step, first_channel, last_channel);
    // The selector counts from 0 and the channels from 1, so channel 10 shows as 9.
    move(cab, cab.radiochannel_sw, static_cast<float>(driver->RadioChannel - 1));
}

void radio_channel_increase(TDriverCab &cab, command_packet const &packet) {
    step_channel(cab, packet, 1, cab.radiochannelnext_sw);
}

void radio_channel_decrease(TDriverCab &cab, command_packet const &packet) {
    step_channel(cab, packet, -1, cab.radiochannelprev_sw);
}

void send_radio_stop(TDriverCab &cab) {
    // The region is tested before use because a stop can be asked for with no region present; the
    // request is then dropped.
    if (radio_ready(cab) && simulation::region != nullptr) {
        simulation::region->radio_stop_near(cab.occupied_vehicle->Position);
    }
}

void radio_stop_send(TDriverCab &cab, command_packet const &packet) {
    follow_button(cab, packet, cab.radiostop_sw);
    if (pressed(packet)) {
        send_radio_stop(cab);
    }
}

void radio_stop_enable(TDriverCab &cab, command_packet const &packet) {
    // The button itself is the memory here: once it has left 0, further enable commands send
    // nothing. It moves to 1 even if the radio was not ready.
    if (pressed(packet) && cab.radiostop_sw.GetValue() == 0.f) {
        send_radio_stop(cab);
        move(cab, cab.radiostop_sw, 1.f);
    }
}

void radio_stop_disable(TDriverCab &cab, command_packet const &packet) {
    // This just lets the button go; a stop already sent is not taken back.
    if (pressed(packet) && cab.radiostop_sw.GetValue() > 0.f) {
        move_quietly(cab.radiostop_sw, 0.f);
    }
}

void radio_stop_test(TDriverCab &cab, command_packet const &packet) {
    follow_button(cab, packet, cab.radiotest_sw);
    // The test acts on the occupied vehicle directly and does not go through the region as a real
    // radio-stop does. It needs channel 10.
    if (pressed(packet) && radio_ready(cab) && radio_channel(cab) == last_channel) {
        cab.occupied_vehicle->RadioStop();
    }
}

void radio_call3_send(TDriverCab &cab, command_packet const &packet) {
    follow_button(cab, packet, cab.radiocall3_sw);
    // The condition mirrors the test: a call goes out on every channel except 10.
    if (pressed(packet) && radio_ready(cab) && radio_channel(cab) != last_channel) {
        simulation::event_registry.trigger_radio_launchers(radio_call_code, cab.occupied_vehicle->Position);
    }
}

void step_volume(TDriverCab &cab, command_packet const &packet, float step, TCabGauge &button) {
    follow_button(cab, packet, button);
    if (!pressed(packet)) {
        return;
    }
    // The volume is one global setting, not a value of this cab, so the change made through this
    // reference applies wherever that setting is read.
    auto &volume = global_settings().sound_volume_radio;
    // Example: 0.95 + 0.125 = 1.075 is cut to 1.
    volume = std::clamp(volume + step, 0.f, 1.f);
    move(cab, cab.radiovolume_sw, volume);
}

void radio_volume_increase(TDriverCab &cab, command_packet const &packet) {
    step_volume(cab, packet, volume_step, cab.radiovolumenext_sw);
}

void radio_volume_decrease(TDriverCab &cab, command_packet const &packet) {
    step_volume(cab, packet, -volume_step, cab.radiovolumeprev_sw);
}

// ---------------------------------------------------------------- horns

// The horn sound follows the bits; the buttons move without a fallback sound.
void sound_horn(TDriverCab &cab, command_packet const &packet, int bit) {
    // Setting and clearing single bits keeps the horns independent: with low and high held the
    // value is 3, and letting low go leaves 2, so the high horn goes on.
    auto &bits = cab.occupied_mover->HornBits;
    if (pressed(packet)) {
        bits |= bit;
    } else if (released(packet)) {
        bits &= ~bit;
    }
}

void horn_low(TDriverCab &cab, command_packet const &packet) {
    // The combined lever is enough by itself; require_control is asked about the separate button
    // only when that lever is not fitted.
    if (!exists(cab.horn_bt) && !require_control(cab.hornlow_bt, packet, missing::horn)) {
        return;
    }
    if (pressed(packet) || released(packet)) {
        sound_horn(cab, packet, horn::low);
        // One lever serves both tones: -1 is low, 1 is high and 0 is rest. The separate button is
        // moved as well, so either layout is covered.
        move_quietly(cab.horn_bt, pressed(packet) ? -1.f : 0.f);
        move_quietly(cab.hornlow_bt, pressed(packet) ? 1.f : 0.f);
    }
}

void horn_high(TDriverCab &cab, command_packet const &packet) {
    if (!exists(cab.horn_bt) && !require_control(cab.hornhigh_bt, packet, missing::horn)) {
        return;
    }
    if (pressed(packet) || released(packet)) {
        sound_horn(cab, packet, horn::high);
        float const shown = pressed(packet) ? 1.f : 0.f;
        move_quietly(cab.horn_bt, shown);
        move_quietly(cab.hornhigh_bt, shown);
    }
}

void whistle(TDriverCab &cab, command_packet const &packet) {
    if (!require_control(cab.whistle_bt, packet, missing::whistle)) {
        return;
    }
    // Repeats are dropped here; without this test they would count as "not pressed" below and set
    // the gauge to 0 while the key is still held.
    if (pressed(packet) || released(packet)) {
        sound_horn(cab, packet, horn::whistle);
        move_quietly(cab.whistle_bt, pressed(packet) ? 1.f : 0.f);
    }
}

// The count must match the rows: too many rows do not compile, while too few leave empty entries
// at the end.
constexpr std::array<cab_handler_entry, 17> family{{
    {commands::alerteracknowledge, alerter_acknowledge},
    {commands::cabsignalacknowledge, cab_signal_acknowledge},
    {commands::radiotoggle, radio_toggle},
    {commands::radioenable, radio_enable},
    {commands::radiodisable, radio_disable},
    {commands::radiochannelincrease, radio_channel_increase},
    {commands::radiochanneldecrease, radio_channel_decrease},
    {commands::radiostopsend, radio_stop_send},
    {commands::radiostopenable, radio_stop_enable},
    {commands::radiostopdisable, radio_stop_disable},
    {commands::radiostoptest, radio_stop_test},
    {commands::radiocall3send, radio_call3_send},
    {commands::radiovolumeincrease, radio_volume_increase},
    {commands::radiovolumedecrease, radio_volume_decrease},
    {commands::hornlowactivate, horn_low},
    {commands::hornhighactivate, horn_high},
    {commands::whistleactivate, whistle},
}};

} // namespace

cab_handler_family safety_radio_handlers() {
    return family;
}
