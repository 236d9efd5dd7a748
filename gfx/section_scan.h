// The square of region sections a pass tests around its camera.
#pragma once

#include <glm/vec3.hpp>

namespace gfx {

// First column and row, and n (the scan runs to c0 + n).
struct section_scan {
    int first_column = 0;
    int first_row = 0;
    int n = -1; // below 0: nothing
};
section_scan scan_sections(glm::dvec3 const &camera, float draw_range, float factor);

} // namespace gfx
