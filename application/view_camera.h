// view_camera: the viewer's eye with its angles, look-at point, velocities and optional owner vehicle; takes the camera commands.
#pragma once

#include <glm/glm.hpp>

#include "core/camera_state.h"

class TDynamicObject;
struct command_packet;

// The debug views' switch: while on, the debug camera moves freely and draws the view.
extern bool debug_camera_active;

// The values live in camera_state, so that the settings can hold a copy without this class.
struct view_camera : camera_state {
    // Sets angles (pitch, yaw, roll), position and owner, the up vector (0, 1, 0) and a zero
    // velocity; rates, requested movement and offset stay.
    void place(glm::dvec3 const &new_position, glm::dvec3 const &angles, TDynamicObject *new_owner);
    // Zeroes the angles and the angular rates.
    void reset();
    // One camera command ("viewturn", the movement commands); false for any other id.
    bool apply_command(command_packet const &packet);
    // Turns toward `target`.
    void face_target();
    // Remembers the direction toward the target while the target is apart from the position.
    void keep_look_direction();
    // Multiplies the matrix by the view transform; always true. A target on the position looks
    // along the remembered direction.
    bool write_view_matrix(glm::dmat4 &matrix) const;
    // Applies the delivered camera commands, then integrates with the real frame delta.
    void advance();

private:
    void integrate(double dt);
};

// The movement speed curve of the camera commands for parameter p, boost c and multiplier b.
double camera_speed_curve(double parameter, double boost, double multiplier);
// One real-time tick's slow-down of a free camera: each axis times 0.65, stopped below 0.01.
void damp_velocity(glm::dvec3 &velocity);
