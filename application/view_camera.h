// view_camera: the viewer's eye with its angles, look-at point, velocities and optional owner vehicle; takes the camera commands.
#pragma once

#include <glm/glm.hpp>

class TDynamicObject;
struct command_packet;

// The debug views' switch: while on, the debug camera moves freely and draws the view.
extern bool debug_camera_active;

struct view_camera {
    // Sets angles (pitch, yaw, roll), position and owner, the up vector (0, 1, 0) and a zero
    // velocity; rates, requested movement and offset stay.
    void place(glm::dvec3 const &new_position, glm::dvec3 const &angles, TDynamicObject *new_owner);
    // Zeroes the angles and the angular rates.
    void reset();
    // One camera command ("viewturn", the movement commands); false for any other id.
    bool apply_command(command_packet const &packet);
    // Turns toward `target`.
    void face_target();
    // Multiplies the matrix by the view transform; always true.
    bool write_view_matrix(glm::dmat4 &matrix) const;
    // Applies the delivered camera commands, then integrates with the real frame delta.
    void advance();

    // radians; yaw 0 looks along -Z, positive yaw turns toward -X
    double pitch = 0.0;
    double yaw = 0.0;
    double roll = 0.0;
    glm::dvec3 position{0.0};
    glm::dvec3 target{0.0};
    glm::dvec3 up{0.0, 1.0, 0.0};
    // per camera axis: x side, y vertical, z forward/back
    glm::dvec3 velocity{0.0};
    TDynamicObject *owner = nullptr; // not owned; null = free camera
    glm::dvec3 offset{0.0};          // eye position in the owner's frame, metres
    glm::dvec3 move{0.0};            // last requested movement per axis
    glm::dvec3 rates{0.0};           // angular rates of pitch, yaw, roll

private:
    void integrate(double dt);
};

// The movement speed curve of the camera commands for parameter p, boost c and multiplier b.
double camera_speed_curve(double parameter, double boost, double multiplier);
