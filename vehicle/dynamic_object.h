// TDynamicObject: one vehicle of the scene. Least form so far: name, physics, driver links and two track cursors.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "scene/track_cursor.h"
#include "vehicle/anim_pantograph.h"

class TVehiclePhysics;
class TAutoDriver;
class TTrack;

// Stand-in until the vehicle layer is built: no model, no sounds, no placement from scenery; the
// cursors are placed by the caller, and Move leads with the front cursor when moving forward.
class TDynamicObject {
public:
    TDynamicObject();
    ~TDynamicObject();
    TDynamicObject(TDynamicObject const &) = delete;
    TDynamicObject &operator=(TDynamicObject const &) = delete;

    // Half the length of the length-width-height vector: the bounding sphere for culling.
    double Radius() const { return 0.5 * glm::length(dimensions); }

    // Moves both cursors by the distance and takes the midpoint; false when a cursor failed.
    bool Move(double distance);
    // Records the overhead value in the controlling driver's two vehicle masks for this vehicle's bit.
    void SetOverheadState(float overhead);
    // The own driver's route through a cross track; 0 without a driver.
    int DriverRouteChoice(TTrack const *track) const;
    bool HasCurrentCollectors() const { return CurrentCollectors > 0; }
    // No radio and no sounds in the stand-in: the radio stop only logs "Radio stop: " and the name.
    void RadioStop();
    void UpdateSounds() {}

    glm::dvec3 Position{};   // world placement, metres
    std::array<glm::dvec3, 2> EndPoints{};
    int Direction = 1;       // 1 as placed, 0 reversed
    TTrackCursor AxleFront;
    TTrackCursor AxleRear;
    std::string Name;
    std::unique_ptr<TAutoDriver> Driver; // its own driver, owned
    TAutoDriver *ControllingDriver = nullptr;
    TTrack *Track = nullptr; // the track whose vehicle list holds it
    std::uint32_t DriverMaskBit = 0;
    int CurrentCollectors = 0; // pantographs and the like
    glm::dvec3 dimensions{}; // length, width, height in metres
    std::unique_ptr<TVehiclePhysics> Physics;

    // headlights: what the head-light list reads of a vehicle.
    glm::dvec3 AxisFront{0.0, 0.0, 1.0};  // unit axis from the rear axle point towards the front one
    std::array<int, 2> LightsAvailable{}; // per end, the light bits its parts can show
    bool HeadlightsDimmed = false;

    // services: the remaining vehicle axes and the pantographs the wire search fills.
    glm::dvec3 AxisUp{0.0, 1.0, 0.0};
    glm::dvec3 AxisLeft{1.0, 0.0, 0.0};
    std::vector<TAnimPantograph> Pantographs;
};
