// Region services of the overhead wires: placing spans, and the span-end searches of the network build.
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "scene/region_spheres.h"
#include "scene/traction.h"
#include "scene/world_region.h"

namespace scene {

// Files the spans of the overhead wires in cells and answers the searches that link them into a
// network. add_traction stores a span in the cell of its location and registers it again in the
// cell of each end, and both searches read only those end lists. One search looks for a free end
// at a point, the other for the nearest powered span of the same supply.
void section_cell::insert_traction(TTraction *wire)
{
    has_content = true;
    traction.push_back(wire);
    enclose_node(*wire);
    wire->GeometryOrigin = centre;
}

void world_region::add_traction(TTraction *wire)
{
    region_section *section = nullptr;
    if (auto *cell = place(wire->location, section)) {
        cell->insert_traction(wire);
        // Follows the insert, so the section is fitted to the cell with the wire already in it.
        section->enclose_cell(*cell);
    }
    for (auto const &end : wire->EndPointList()) {
        if (contains_point(end)) {
            section_at(end).cell_at(end).register_traction_end(wire);
        }
    }
}

traction_end_result world_region::find_traction_end(glm::dvec3 const &point, TTraction const *skip)
{
    if (!contains_point(point)) {
        return {};
    }
    // Looks only in the point's own cell, and the first match wins. The skipped span is normally
    // the one asking, which would otherwise find itself.
    for (auto *wire : section_at(point).cell_at(point).traction_ends) {
        if (wire == skip) {
            continue;
        }
        if (auto const end = wire->FreeEndAt(point); end >= 0) {
            return {end, wire};
        }
    }
    return {};
}

traction_feed_candidate region_section::find_feeding_span(glm::dvec3 const &point, TTraction const *asking, int end)
{
    traction_feed_candidate best;
    for (auto &cell : cells) {
        auto const radius = static_cast<double>(cell.radius);
        // Only cells whose sphere holds the point are searched; the height of the point counts
        // towards the distance.
        if (centre_distance_squared(cell.centre, point) > radius * radius) {
            continue;
        }
        traction_feed_candidate cell_best;
        for (auto *other : cell.traction_ends) {
            if (other == asking || other->SectionSource != asking->SectionSource ||
                other == asking->Neighbours[0] || other == asking->Neighbours[1]) {
                continue;
            }
            // Picks the far end of the other span as seen from the asking end. For end 1, a span
            // running the same way gives 0 and an opposed one gives 1.
            auto const k = glm::dot(asking->Span, other->Span) >= 0.0 ? 1 - end : end;
            if (other->EndSources[k] == nullptr || other->EndResistance[k] < 0.f) {
                continue;
            }
            auto const offset = other->location - point;
            auto const value = static_cast<float>(glm::dot(offset, offset));
            // The strict comparison keeps the earlier span on a tie.
            if (cell_best.result.traction == nullptr || value < cell_best.distance_squared) {
                cell_best = {{k, other}, value};
            }
        }
        if (cell_best.result.traction != nullptr &&
            (best.result.traction == nullptr || cell_best.distance_squared < best.distance_squared)) {
            best = cell_best;
        }
    }
    return best;
}

traction_end_result world_region::find_feeding_span(glm::dvec3 const &point, TTraction const *asking, int end)
{
    // A search radius of 0 reaches at most the point's own section.
    if (!contains_point(point)) {
        return {};
    }
    auto *section = find_section(section_index(point));
    if (section == nullptr) {
        return {};
    }
    auto const radius = static_cast<double>(section->radius);
    if (centre_distance_squared(section->centre, point) > radius * radius) {
        return {};
    }
    return section->find_feeding_span(point, asking, end).result;
}

} // namespace scene
