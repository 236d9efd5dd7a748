// TAnimPantograph: one pantograph of a vehicle: its geometry from the model, its arm angles and its wire contact.
#pragma once

#include <array>
#include <cmath>

#include <glm/vec3.hpp>

class TTraction;

namespace pantograph_rest {
// Lower-arm rest angle of the default geometry, radians.
inline double const lower_angle = 0.04982441247556651;
inline double const upper_angle = std::acos((std::cos(lower_angle) * 1.22 + 0.535) / 1.755);
inline double const height = std::sin(upper_angle) * 1.755 + std::sin(lower_angle) * 1.22 + 0.07;
} // namespace pantograph_rest

struct TAnimPantograph {
    // Base in vehicle axes: along AxisFront (the head's position), AxisUp (the pivot height),
    // AxisLeft (the pivot's side position).
    glm::dvec3 Location{};
    double LowerArmLength = 1.22;
    double UpperArmLength = 1.755;
    double HorizontalOffset = 0.535; // from the lower pivot to the head joint
    double BaseHeight = 0.07;        // of the head's top above the upper arm's end
    double HeadHalfWidth = 0.635;
    double RestAngle = pantograph_rest::lower_angle; // lower arm, radians
    double LowerArmAngle = pantograph_rest::lower_angle;
    double UpperArmAngleRest = pantograph_rest::upper_angle;
    double UpperArmAngle = pantograph_rest::upper_angle;
    double HeightRest = pantograph_rest::height;
    double Height = pantograph_rest::height; // of the head above the base
    // Kept for the pantograph motion of the vehicle update, which gives them their use.
    double MotionTime = 0.0;
    float MotionLimit = 0.381f;
    float MotionRate = 0.f;
    std::array<float, 4> MotionSteps{-0.01f, -0.03f, -0.07f, -0.15f};
    double WireHeight = 0.0;     // of the contact wire above the base
    TTraction *Wire = nullptr;   // the span the head touches
    double side_zone = 0.0;      // metres beyond the head in which a wire still counts, a little higher
    double working_height = 0.0; // a wire more than 0.15 m below it breaks the pantograph; -1 once broken
};
