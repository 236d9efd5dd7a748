// The square of region sections a pass tests around its camera, and the walk over one section.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace scene {
class region_section;
class section_cell;
class shape_node;
} // namespace scene

namespace gfx {

class view_volume;

// First column and row, and n (the scan runs to c0 + n).
struct section_scan {
    int first_column = 0;
    int first_row = 0;
    int n = -1; // below 0: nothing
};
section_scan scan_sections(glm::dvec3 const &camera, float draw_range, float factor);

// Cells to draw, with their squared distance from the camera.
using cell_list = std::vector<std::pair<double, scene::section_cell *>>;

// Draws the section's own shapes placed at its centre (building them on first use), then, when list_cells,
// adds its cells with content inside the volume.
void walk_section(scene::region_section &section, glm::dvec3 const &camera, view_volume const &volume,
                  bool list_cells, cell_list &cells, std::function<void(scene::shape_node &)> const &draw_shape);

} // namespace gfx
