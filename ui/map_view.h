// The map's view: pan offsets, zoom and mode, and the matrix from world to the picture's clip space.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace ui {

struct map_view {
    enum view_mode : int { pan = 0, follow_camera = 1, follow_vehicle = 2 };

    static constexpr float min_zoom = 1e-6f;
    static constexpr float max_zoom = 1.f;

    float offset_x = 0.f; // view units
    float offset_z = 0.f;
    float zoom = 0.001f; // view units per metre
    int mode = pan;

    // zoom and both offsets times the factor, so the view's centre stays; nothing when the new zoom
    // leaves min_zoom..max_zoom.
    bool scale(float factor);
    // zoom times the factor with the horizontal world point keeping its place in the picture; the
    // same bounds.
    bool scale_about(float factor, glm::vec2 world_xz);
    // A pointer move of (dx, dy) pixels over a w x h picture.
    void drag(float dx, float dy, float width, float height);
    // Centred on a world point: the offsets of that point at the current zoom.
    void centre_on(glm::dvec3 const &point);

    // North (+z) up and east (-x) right, the heading (a horizontal direction) turned to the top; the
    // aspect scale keeps metres square on a w x h picture. Heights map to clip depth 0.
    glm::mat4 matrix(int width, int height, glm::vec2 heading_xz) const;
};

// The north direction, the heading of the pan mode.
inline constexpr glm::vec2 north{0.f, 1.f};

// The horizontal world point (x, z) that the matrix maps to the normalised picture point; NaN for a
// degenerate matrix.
glm::vec2 unproject(glm::mat4 const &view, glm::vec2 normalised);

// The pointer over a picture rectangle (x, y, w, h, screen pixels, y down) in -1..1, y up.
glm::vec2 normalised_point(glm::vec2 pointer, glm::vec4 rectangle);

} // namespace ui
