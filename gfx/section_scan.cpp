// The section window of a camera and draw range; values saturate.
#include "gfx/section_scan.h"

#include <cmath>

#include "core/utilities.h"

namespace gfx {

section_scan scan_sections(glm::dvec3 const &camera, float draw_range, float factor) {
    section_scan scan;
    auto const extent = static_cast<double>(draw_range) * factor / 1000.0;
    if (!std::isfinite(camera.x) || !std::isfinite(camera.z) || !std::isfinite(extent)) {
        return scan;
    }
    scan.n = 2 * saturated_int(std::ceil(extent));
    scan.first_column = saturated_int(std::floor(camera.x / 1000.0 + 250.0)) - scan.n / 2;
    scan.first_row = saturated_int(std::floor(camera.z / 1000.0 + 250.0)) - scan.n / 2;
    return scan;
}

} // namespace gfx
