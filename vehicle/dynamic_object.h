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

    // scenery: readies a vehicle entry on its track; the vehicle's length, 0 on failure. The
    // stand-in creates nothing and returns 0.
    double Init(std::string const &name, std::string const &directory, std::string const &skin,
                std::string const &type, TTrack *track, double offset, std::string const &driver_kind,
                float velocity, std::string const &trainset_name, int load_count, std::string const &load_type,
                bool reversed, std::string const &coupling_parameters);

    // Moves both cursors by the distance and takes the midpoint; false when a cursor failed.
    bool Move(double distance);
    // Records the overhead value in the controlling driver's two vehicle masks for this vehicle's bit.
    void SetOverheadState(float overhead);
    // The own driver's route through a cross track; 0 without a driver.
    int DriverRouteChoice(TTrack const *track) const;
    bool HasCurrentCollectors() const { return CurrentCollectors > 0; }
    // No radio and no sounds in the stand-in: each call only logs "Radio stop: " or "Vehicle sounds: " and the name.
    void RadioStop();
    void UpdateSounds();

    glm::dvec3 Position{};   // world placement, metres
    std::array<glm::dvec3, 2> EndPoints{};
    int Direction = 1;       // 1 as placed, 0 reversed
    TTrackCursor AxleFront;
    TTrackCursor AxleRear;
    std::string Name;
    std::string Destination = "none"; // destination text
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

    // viewer: what the driving mode's camera reads of the vehicle it sits in or looks at.
    // A point in the vehicle's frame to world: the model matrix's first three rows, then the position.
    glm::dvec3 local_to_world(glm::dvec3 const &point) const;
    // The stand-in has no cab shake: no step, both tilt angles 0, the offset is not kept.
    void UpdateViewShake(double dt) {}
    void ViewShakeAngles(double &roll_angle, double &pitch_angle) const;
    void SetViewerOffset(glm::dvec3 const &offset) {}
    std::array<double, 16> ModelMatrix{1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0,
                                       0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0}; // by columns, no position
    glm::dvec3 ViewShake{};  // the viewer's shake displacement, metres
    bool CabViewActive = false; // the viewer sits in this vehicle's cab
};
