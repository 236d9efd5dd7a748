// The section window of a camera and draw range; values saturate.
#include "gfx/section_scan.h"

#include <cmath>

#include "core/utilities.h"
#include "gfx/node_placement.h"
#include "gfx/view_volume.h"
#include "scene/shape_node.h"
#include "scene/world_region.h"

namespace gfx {

// Finds the square of 1000-unit sections around a camera, then draws one section's shapes and
// gathers its visible cells. The scan yields only indices; walk_section handles a single section
// and appends to the caller's list without clearing or sorting it. The listed pointers refer into
// the section's own cells.
section_scan scan_sections(glm::dvec3 const &camera, float draw_range, float factor) {
    section_scan scan;
    auto const extent = static_cast<double>(draw_range) * factor / 1000.0;
    if (!std::isfinite(camera.x) || !std::isfinite(camera.z) || !std::isfinite(extent)) {
        return scan;
    }
    // A range of 2500 with factor 1 gives ceil(2.5) = 3 and n = 6. World zero falls in column 250,
    // so camera x = 1234.5 is in column 251 and the scan starts at 248.
    scan.n = 2 * saturated_int(std::ceil(extent));
    scan.first_column = saturated_int(std::floor(camera.x / 1000.0 + 250.0)) - scan.n / 2;
    scan.first_row = saturated_int(std::floor(camera.z / 1000.0 + 250.0)) - scan.n / 2;
    return scan;
}

void walk_section(scene::region_section &section, glm::dvec3 const &camera, view_volume const &volume,
                  bool list_cells, cell_list &cells, std::function<void(scene::shape_node &)> const &draw_shape) {
    if (!section.geometry_created) {
        section.build_geometry();
    }
    if (!section.shapes.empty()) {
        push_at(section.centre, camera);
        for (auto &shape : section.shapes) {
            draw_shape(shape);
        }
        pop();
    }
    if (!list_cells) {
        return;
    }
    for (auto &cell : section.cells) {
        // The centre is made camera-relative before the volume test.
        if (cell.has_content && volume.sphere_inside(cell.centre - camera, cell.radius)) {
            cells.emplace_back(plain_distance(cell.centre, camera), &cell);
        }
    }
}

} // namespace gfx
