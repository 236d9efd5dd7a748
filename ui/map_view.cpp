// The map's view arithmetic.
#include "ui/map_view.h"

#include <cmath>
#include <limits>

namespace ui {

namespace {

// Both bounds are allowed values, and a NaN zoom fails the comparisons, so it is refused like one
// out of range.
bool zoom_allowed(float zoom) { return zoom >= map_view::min_zoom && zoom <= map_view::max_zoom; }

} // namespace

bool map_view::scale(float factor) {
    float const scaled = zoom * factor;
    if (!zoom_allowed(scaled)) {
        return false;
    }
    // Taken before zoom is overwritten. Doubling the zoom turns an offset of 0.4 into 0.8, so the
    // world point at -offset / zoom stays in the centre.
    float const ratio = scaled / zoom;
    zoom = scaled;
    offset_x *= ratio;
    offset_z *= ratio;
    return true;
}

bool map_view::scale_about(float factor, glm::vec2 world_xz) {
    float const scaled = zoom * factor;
    // A point from a degenerate unproject is NaN and would spoil both offsets for good, so nothing
    // changes then.
    if (!zoom_allowed(scaled) || !std::isfinite(world_xz.x) || !std::isfinite(world_xz.y)) {
        return false;
    }
    // zoom * p + offset is what the rest of the matrix sees: keep it for p
    offset_x += (zoom - scaled) * world_xz.x;
    offset_z += (zoom - scaled) * world_xz.y;
    // Set last, as both offset steps need the old zoom. From 0.001 to 0.002 about x = 100 the
    // offset drops by 0.1, just what zoom * x gains.
    zoom = scaled;
    return true;
}

void map_view::drag(float dx, float dy, float width, float height) {
    if (width < 1.f || height < 1.f) {
        return;
    }
    // The picture is 2 clip units wide: 80 pixels of 800 make 0.2.
    offset_x -= dx / width * 2.f;
    offset_z -= dy / height * 2.f;
}

void map_view::centre_on(glm::dvec3 const &point) {
    offset_x = static_cast<float>(-point.x * zoom);
    offset_z = static_cast<float>(-point.z * zoom);
}

glm::mat4 map_view::matrix(int width, int height, glm::vec2 heading_xz) const {
    float const ratio = width > 0 && height > 0 ? static_cast<float>(height) / static_cast<float>(width) : 1.f;
    // The longer side spans -1..1 and the other axis is stretched: 800 x 600 gives sx = 1 and sz =
    // 1.333.
    float const sx = ratio > 1.f / ratio ? ratio : 1.f;
    float const sz = ratio > 1.f / ratio ? 1.f : 1.f / ratio;
    float const length = std::hypot(heading_xz.x, heading_xz.y);
    glm::vec2 const d = length > 0.f && std::isfinite(length) ? heading_xz / length : north;
    // u = zoom * (x, z) + offset; turned so d points up; east (-x) is right: clip x = -u'x
    glm::mat4 view(0.f);
    view[0][0] = -sx * d.y * zoom;
    view[2][0] = sx * d.x * zoom;
    view[3][0] = sx * (-d.y * offset_x + d.x * offset_z);
    view[0][1] = sz * d.x * zoom;
    view[2][1] = sz * d.y * zoom;
    view[3][1] = sz * (d.x * offset_x + d.y * offset_z);
    view[3][3] = 1.f;
    return view;
}

glm::vec2 unproject(glm::mat4 const &view, glm::vec2 normalised) {
    float const a = view[0][0];
    float const b = view[2][0];
    float const d = view[0][1];
    float const e = view[2][1];
    // The 2x2 part of the matrix is inverted by Cramer's rule, once the translation is taken off.
    float const determinant = a * e - b * d;
    if (determinant == 0.f || !std::isfinite(determinant)) {
        float const nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan};
    }
    float const rx = normalised.x - view[3][0];
    float const ry = normalised.y - view[3][1];
    return {(e * rx - b * ry) / determinant, (a * ry - d * rx) / determinant};
}

glm::vec2 normalised_point(glm::vec2 pointer, glm::vec4 rectangle) {
    // In a rectangle (100, 50, 800, 600) the pointer (500, 50) gives (0, 1), the middle of the top
    // edge.
    return {(pointer.x - rectangle.x) / rectangle.z * 2.f - 1.f, -((pointer.y - rectangle.y) / rectangle.w * 2.f - 1.f)};
}

} // namespace ui
