// Region queries by position and the lazily built section geometry: near sections, vehicles, track points,
// outlines and map markers.
#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "gfx/gfx_renderer.h"
#include "physics/vehicle_physics.h"
#include "scene/map_object_hooks.h"
#include "scene/region_spheres.h"
#include "scene/track.h"
#include "scene/traction.h"
#include "scene/world_region.h"
#include "vehicle/dynamic_object.h"

namespace scene {

namespace {

// Grid coordinate of the point's section, saturated well beyond the grid so that far or NaN points stay harmless.
int saturated_grid(double coordinate)
{
    // Shifts the origin to the middle of the grid: coordinate 0 gives index region_side_sections /
    // 2, and floor keeps negative coordinates in the section below it.
    auto const index = std::floor(coordinate / section_size + region_side_sections / 2);
    // Written as a negated comparison so that NaN, for which every ordering test is false, takes
    // this branch and never reaches the integer cast.
    if (!(index > -2.0 * region_side_sections)) {
        return -2 * region_side_sections;
    }
    if (index > 2.0 * region_side_sections) {
        return 2 * region_side_sections;
    }
    return static_cast<int>(index);
}

// Measures to the vehicle's position, or to the closer of its two end points when nearer_end is
// set. The arithmetic stays in double and only the result is narrowed, which keeps precision at
// large world coordinates.
float vehicle_distance_squared(TDynamicObject const &vehicle, glm::dvec3 const &point, bool nearer_end)
{
    auto const squared = [&point](glm::dvec3 const &where) {
        auto const offset = where - point;
        return glm::dot(offset, offset);
    };
    if (!nearer_end) {
        return static_cast<float>(squared(vehicle.Position));
    }
    return static_cast<float>(std::min(squared(vehicle.EndPoints[0]), squared(vehicle.EndPoints[1])));
}

} // namespace

// Walks the vehicles on this cell's tracks and keeps the closest one within the radius, the
// boundary included. At equal distance the later vehicle replaces the earlier one. If nothing
// qualifies, the default result is returned, which callers detect by its null vehicle.
vehicle_search_result section_cell::nearest_vehicle(glm::dvec3 const &point, float radius, bool with_driver,
                                                    bool nearer_end) const
{
    vehicle_search_result best;
    auto const limit = static_cast<double>(radius) * static_cast<double>(radius);
    for (auto const *track : tracks) {
        for (auto *vehicle : track->VehicleList) {
            if (with_driver && vehicle->Driver == nullptr) {
                continue;
            }
            auto const value = vehicle_distance_squared(*vehicle, point, nearer_end);
            if (static_cast<double>(value) <= limit && value <= best.distance_squared) {
                best = {value, vehicle};
            }
        }
    }
    return best;
}

// Looks for the lowest wire above the pantograph point and records it in WireHeight and Wire. The
// caller must set WireHeight to a high starting value first, since each cell only lowers it. False
// means that a wire struck the head and the search must stop; true says nothing about whether a
// wire was found.
bool section_cell::test_pantograph(TDynamicObject &vehicle, TAnimPantograph &pantograph,
                                   glm::dvec3 const &point) const
{
    auto const &front = vehicle.AxisFront;
    for (auto *wire : traction_ends) {
        auto divisor = glm::dot(front, wire->Span);
        // A wire running exactly across the vehicle has no component along its front axis; the
        // small substitute avoids dividing by zero.
        if (divisor == 0.0) {
            divisor = 0.001;
        }
        // Finds where the wire crosses the plane through the point at right angles to the front
        // axis, as a fraction of the span. With a span of 50 straight ahead and the point 20 past
        // Point1, t is 20 / 50 = 0.4.
        auto const t = glm::dot(front, point - wire->Point1) / divisor;
        // The 0.001 margin at both ends keeps a point right at the joint of two spans from
        // slipping between them. The negated form also rejects NaN.
        if (!(t >= -0.001 && t <= 1.001)) {
            continue;
        }
        auto const offset = wire->Point1 + wire->Span * t - point;
        auto const height = glm::dot(offset, vehicle.AxisUp);
        if (height < 0.0) {
            continue;
        }
        // Sideways distance past the edge of the head: zero or less means that the wire lies over
        // the head itself.
        auto const beyond = std::abs(glm::dot(offset, vehicle.AxisLeft)) - pantograph.HeadHalfWidth;
        // A wire more than 0.15 below the working height cannot be ridden. At a working height of
        // 1.5 the threshold is 1.35, so a wire at 1.2 breaks the pantograph if it is over the head
        // and is ignored if it is beside it. With enabletraction off, such a wire is treated like
        // any other.
        if (global_settings().enabletraction && height < pantograph.working_height - 0.15) {
            if (beyond <= 0.0) {
                return false;
            }
            continue;
        }
        // Only a wire lower than the best so far matters, and the side zone can only raise its
        // height, so higher ones are dropped here.
        if (!(height < pantograph.WireHeight)) {
            continue;
        }
        if (beyond <= 0.0) {
            pantograph.WireHeight = height;
            pantograph.Wire = wire;
        } else if (beyond < pantograph.side_zone) {
            // In the side zone the head rides up the horn: the wire counts a little higher.
            auto const raised = height + beyond * 0.15 / pantograph.side_zone;
            // Compared again because the added height may lift the wire above the current best.
            // With side_zone 0.4 and the wire 0.2 beyond the head, it counts 0.2 * 0.15 / 0.4 =
            // 0.075 higher.
            if (raised < pantograph.WireHeight) {
                pantograph.WireHeight = raised;
                pantograph.Wire = wire;
            }
        }
    }
    return true;
}

// Asks each track in the 3 x 3 block of cells around the point for its nearest point and keeps the
// closest. When those cells hold no tracks the result is NaN in all three components, so callers
// must test for that before using it.
glm::vec3 region_section::nearest_track_point(glm::dvec3 const &point)
{
    auto const nan = std::numeric_limits<float>::quiet_NaN();
    glm::vec3 best{nan, nan, nan};
    auto best_distance = std::numeric_limits<float>::max();
    auto const target = glm::vec3(point);
    // Edge cells are clamped, so one may be visited twice; strict replacement keeps the answer.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dz = -1; dz <= 1; ++dz) {
            for (auto const *track : cell_at(point, dx, dz).tracks) {
                auto const candidate = track->NearestPoint(point);
                auto const offset = candidate - target;
                auto const distance = glm::dot(offset, offset);
                if (distance < best_distance) {
                    best_distance = distance;
                    best = candidate;
                }
            }
        }
    }
    return best;
}

void region_section::collect_switch_chunks(std::vector<gfx::geometry_ref> &list) const
{
    for (auto const *track : switch_tracks) {
        track->CollectActiveSwitchChunk(list);
    }
}

// Builds the section's geometry on the first call and returns at once on later ones. Everything
// goes into one bank shared by the section's shapes and its cells, so the bank has to exist before
// the first build call.
void region_section::build_geometry()
{
    if (geometry_created) {
        return;
    }
    geometry_created = true;
    auto &renderer = *global_renderer();
    if (geometry_bank.is_null()) {
        geometry_bank = renderer.Make_Geometry_Bank();
    }
    for (auto &shape : shapes) {
        shape.build_geometry(geometry_bank);
    }
    for (auto &cell : cells) {
        // Cells that never received content are skipped, so their own geometry_created is not set
        // here.
        if (!cell.has_content) {
            continue;
        }
        for (auto &shape : cell.shapes_opaque) {
            shape.build_geometry(geometry_bank);
        }
        for (auto &shape : cell.shapes_translucent) {
            shape.build_geometry(geometry_bank);
        }
        for (auto *track : cell.tracks) {
            track->CreateGeometry(geometry_bank);
        }
        for (auto *wire : cell.traction) {
            wire->BuildGeometry(geometry_bank);
        }
        for (auto &piece : cell.lines) {
            piece.build_geometry(geometry_bank);
        }
        // Stable, so equal-material pieces keep their load order on every instance.
        std::stable_sort(cell.tracks.begin(), cell.tracks.end(), TTrack::MaterialOrder);
        cell.geometry_created = true;
    }
    // Left until the loop is done, when the tracks of every filled cell have their geometry and
    // final order.
    if (!switch_tracks.empty()) {
        list_switches();
    }
}

// Returns a reference to a shared scratch list that the next call clears and refills. Finish
// iterating before anything calls this again, or copy the list first.
std::vector<region_section *> &world_region::sections_near(glm::dvec3 const &point, float radius)
{
    scratch_sections.clear();
    // Negative and NaN radii both fail the comparison and become 0, which leaves only the point's
    // own section as a candidate.
    if (!(radius >= 0.f)) {
        radius = 0.f;
    }
    // Beyond the grid's diagonal the span no longer matters; capping it keeps the int conversion defined.
    auto const steps = std::min(std::ceil(radius / 1000.f), static_cast<float>(region_side_sections));
    // The span covers whole sections on both sides of the centre. A radius of 1500 gives 2 steps
    // and a span of 4, hence 5 rows and 5 columns.
    auto const span = static_cast<int>(steps) * 2;
    // Steps never exceed the grid's side, while a saturated index lies two sides from zero. The
    // window of a far or NaN point therefore stays outside the grid and yields no sections.
    auto const column0 = saturated_grid(point.x) - span / 2;
    auto const row0 = saturated_grid(point.z) - span / 2;
    auto const reach_radius = static_cast<double>(radius);
    for (int row = row0; row <= row0 + span; ++row) {
        if (row < 0) {
            continue;
        }
        if (row > region_side_sections - 1) {
            break;
        }
        for (int column = column0; column <= column0 + span; ++column) {
            if (column < 0) {
                continue;
            }
            if (column > region_side_sections - 1) {
                break;
            }
            // Sections are stored row by row, and a null entry is a section that was never
            // created.
            auto *section = sections[static_cast<std::size_t>(row * region_side_sections + column)].get();
            if (section == nullptr) {
                continue;
            }
            // The grid window is only a coarse filter; this keeps sections whose bounding sphere
            // touches the search sphere. Comparing squares avoids a square root.
            auto const reach = static_cast<double>(section->radius) + reach_radius;
            if (reach * reach >= centre_distance_squared(section->centre, point)) {
                scratch_sections.push_back(section);
            }
        }
    }
    return scratch_sections;
}

// Picks the best vehicle per section, then the best of those. Replacement is strict here, so at
// equal distance the cell or section visited first wins. A null vehicle in the result means that
// none was in range.
vehicle_search_result world_region::nearest_vehicle(glm::dvec3 const &point, float radius, bool with_driver,
                                                    bool nearer_end)
{
    vehicle_search_result best;
    for (auto *section : sections_near(point, radius)) {
        vehicle_search_result section_best;
        for (auto const &cell : section->cells) {
            // Skips cells whose bounding sphere lies wholly outside the search radius, before
            // their vehicles are walked.
            auto const reach = static_cast<double>(radius) + static_cast<double>(cell.radius);
            if (centre_distance_squared(cell.centre, point) > reach * reach) {
                continue;
            }
            auto const found = cell.nearest_vehicle(point, radius, with_driver, nearer_end);
            if (found.vehicle != nullptr && found.distance_squared < section_best.distance_squared) {
                section_best = found;
            }
        }
        if (section_best.vehicle != nullptr && section_best.distance_squared < best.distance_squared) {
            best = section_best;
        }
    }
    return best;
}

// Range is judged per cell, not per vehicle: once a cell is reached, RadioStop is called on each
// vehicle on its tracks, without measuring that vehicle's own distance.
void world_region::radio_stop_near(glm::dvec3 const &point)
{
    constexpr float radio_range = 2000.f;
    for (auto *section : sections_near(point, radio_range)) {
        for (auto const &cell : section->cells) {
            if (!cell_reaches(cell, point, radio_range)) {
                continue;
            }
            for (auto const *track : cell.tracks) {
                for (auto *vehicle : track->VehicleList) {
                    vehicle->RadioStop();
                }
            }
        }
    }
}

// Merges the map geometry of a section's tracks into one vertex list and stores it as a single
// chunk, all sections sharing map_bank. The first pass over the cells only adds up size hints; the
// second fills the list.
void world_region::build_map_outline()
{
    auto &renderer = *global_renderer();
    map_bank = renderer.Make_Geometry_Bank();
    for (auto &section : sections) {
        if (!section) {
            continue;
        }
        // sized once: grown piece by piece, the section's list would be copied again and again
        std::size_t size_hint = 0;
        for (auto const &cell : section->cells) {
            if (!cell.has_content) {
                continue;
            }
            for (auto const *track : cell.tracks) {
                size_hint += track->MapGeometrySizeHint();
            }
        }
        gfx::vertex_list outline;
        outline.reserve(size_hint);
        for (auto const &cell : section->cells) {
            if (!cell.has_content) {
                continue;
            }
            for (auto *track : cell.tracks) {
                track->CreateMapGeometry(outline, map_bank);
            }
        }
        // A section that produced no vertices gets a null reference, which also replaces an
        // outline from an earlier call.
        section->map_outline = outline.empty() ? gfx::geometry_ref{} : renderer.Add_Geometry(std::move(outline), map_bank, 1);
    }
}

void world_region::update_map_markers()
{
    auto markers = map_marker_vertices();
    auto &renderer = *global_renderer();
    // Once the chunk exists it is rewritten in place, even with an empty list, so the handle stays
    // the same between updates.
    if (!map_markers.is_null()) {
        renderer.Overwrite_Geometry(std::move(markers), map_markers, 0, 0);
        return;
    }
    if (markers.empty()) {
        return; // no chunk for nothing, and no empty bank per call
    }
    map_markers = renderer.Add_Geometry(std::move(markers), renderer.Make_Geometry_Bank(), 0);
}

// Finds the wire for one pantograph by running the cell test over all cells within reach, and
// handles breakage when a cell reports it. An index without a record is ignored.
void world_region::test_pantograph(TDynamicObject &vehicle, int index)
{
    auto *const record = vehicle.PantographRecord(index);
    if (record == nullptr) {
        return;
    }
    auto &pantograph = *record;
    // Turns the mounting point from vehicle axes into world space: x runs along the front, y up
    // and z to the left. A location of (2, 4, 0) lies 2 ahead of the vehicle's position and 4
    // above it.
    auto const point = vehicle.Position + vehicle.AxisFront * pantograph.Location.x +
                       vehicle.AxisUp * pantograph.Location.y + vehicle.AxisLeft * pantograph.Location.z;
    // Reset before the search because the cells keep the lowest height seen; a value left from the
    // previous call would hide wires that are now higher. If it is still the maximum afterwards,
    // no wire was found.
    pantograph.WireHeight = std::numeric_limits<double>::max();
    constexpr float search_radius = 125.f;
    for (auto *section : sections_near(point, search_radius)) {
        for (auto const &cell : section->cells) {
            if (!cell_reaches(cell, point, search_radius)) {
                continue;
            }
            // The working height of -1.0 set on breakage puts the strike threshold at -1.15. Wires
            // below the point are skipped, so while that value stands no later call can break the
            // same pantograph again.
            if (!cell.test_pantograph(vehicle, pantograph, point)) {
                // Broken: the search ends without contact, so no later span can revive it.
                pantograph.working_height = -1.0;
                pantograph.Wire = nullptr;
                pantograph.WireHeight = std::numeric_limits<double>::max();
                if (vehicle.Physics) {
                    // The bit is OR-ed in, so damage already recorded is kept.
                    vehicle.Physics->Damage |= 0x100;
                    auto &collectors = vehicle.Physics->EnginePowerSource.CollectorParameters.CollectorsNo;
                    // Keeps the collector count from dropping below zero.
                    if (collectors > 0) {
                        --collectors;
                    }
                }
                report_error("Bad traction: " + vehicle.Name + " broke pantograph at " + to_string_fixed(point.x, 2) +
                                 ", " + to_string_fixed(point.y, 2) + ", " + to_string_fixed(point.z, 2),
                             log_types::traction);
                return;
            }
        }
    }
}

} // namespace scene
