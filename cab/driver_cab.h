// TDriverCab: the cab the player drives a vehicle through, and the player's cab pointer.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "audio/sound_source.h"

struct cab_hardware_state;
class TDynamicObject;
class TSubModel;
class TVehiclePhysics;

// Stand-in until the cab issue: the record the driving mode, the mouse and the radio use. No controls read, no
// definition and no cab limits: ClampToCab keeps every offset, the mirrors sit at the vehicle's
// position, queued radio messages are kept but never played.
class TDriverCab {
public:
    struct radio_message {
        sound_source sound; // a copy; the original belongs to its event or driver
        int channel = 0;
    };

    // The id used as the index of the cab's vehicle recipient; assigned on first use, from 1.
    std::uint16_t NetworkId();
    // The viewer offset (vehicle frame) kept inside the cab's limits.
    glm::dvec3 ClampToCab(glm::dvec3 const &offset) const;
    // World eye position of the left or right mirror view.
    glm::dvec3 MirrorViewPosition(bool right) const;
    // Keeps a copy of the sound for the cab's radio, with its channel.
    void QueueRadioMessage(sound_source const &sound, int channel);
    // Adds the metres to the cab's distance counter; the counter's display comes with the cab.
    void AdvanceDistanceCounter(double distance) { distance_counter += distance; }

    TDynamicObject *Vehicle() const { return occupied_vehicle; }
    // The name of the cab control the sub-model belongs to; empty when it belongs to none.
    std::string ControlNameOf(TSubModel const *submodel) const;
    // The mover that traction commands and gauges use; so far the occupied vehicle's, null without one.
    TVehiclePhysics *controlling_mover() const;
    // The lamps and values a hardware desk mirrors; no lamps or gauges yet, so the state stays zero.
    void GetHardwareState(cab_hardware_state &state) const;

    std::string vehicle_name; // name of the occupied vehicle
    TDynamicObject *occupied_vehicle = nullptr; // not owned; set by whoever seats the cab
    glm::dvec3 viewer_offset{};       // the viewer's place in the vehicle frame
    glm::dvec3 saved_viewer_offset{}; // where a return from free fly starts
    glm::dvec3 viewer_angles{};       // pitch, yaw, roll in radians
    glm::dvec3 saved_viewer_angles{};
    int active_cab = 0;               // driving end: -1, 0 none, +1
    bool started = false;             // the player may drive
    std::vector<radio_message> radio_messages;
    double distance_counter = 0.0; // m, signed
    std::unordered_map<TSubModel const *, std::string> control_names; // sub-model to control keyword

private:
    std::uint16_t network_id_ = 0; // 0: not assigned yet
};

namespace simulation {
// The cab the local player drives; null when there is none.
extern TDriverCab *player_cab;
// The vehicle the player drives; null without a player cab.
TDynamicObject *player_vehicle();
} // namespace simulation
