// The region's grid, its sections and cells, track placement, free-end search and the switch chain.
#include "scene/world_region.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "scene/track.h"

namespace scene {

namespace {

int grid_index(double coordinate)
{
    auto const index = std::floor(coordinate / section_size + region_side_sections / 2);
    // Compare as doubles first so that far-away or non-finite points clamp instead of overflowing.
    if (!(index >= 0.0)) {
        return 0;
    }
    if (index > region_side_sections - 1) {
        return region_side_sections - 1;
    }
    return static_cast<int>(index);
}

int cell_index(double offset, int shift)
{
    auto const index = std::floor(offset / cell_size) + shift;
    if (!(index >= 0.0)) {
        return 0;
    }
    if (index > section_side_cells - 1) {
        return section_side_cells - 1;
    }
    return static_cast<int>(index);
}

} // namespace

void enlarge_radius(float &radius, double candidate)
{
    if (candidate > radius) {
        radius = static_cast<float>(candidate);
    }
}

// Cells.

void section_cell::insert_track(TTrack *track)
{
    has_content = true;
    tracks.push_back(track);
    enlarge_radius(radius, glm::distance(centre, track->location) + static_cast<double>(track->radius()) + 25.0);
    track->GeometryOrigin = centre;
    if (track->SwitchExtension) {
        track->SwitchExtension->OwnerCell = this;
    }
}

void section_cell::register_track_end(TTrack *track)
{
    // The list never holds a piece twice in a row, so only the last entry can repeat it.
    if (track_ends.empty() || track_ends.back() != track) {
        track_ends.push_back(track);
    }
}

void section_cell::register_traction_end(TTraction *traction)
{
    if (traction_ends.empty() || traction_ends.back() != traction) {
        traction_ends.push_back(traction);
    }
}

void section_cell::enclose_node(basic_node &node)
{
    enlarge_radius(radius, glm::distance(centre, node.location) + static_cast<double>(node.radius()));
}

bool section_cell::queue_switch_update(TTrack *track)
{
    if (!geometry_created) {
        return true;
    }
    if (pending_switches == nullptr) {
        pending_switches = track;
    } else {
        TTrack::ChainPendingSwitch(pending_switches, track);
    }
    return false;
}

void section_cell::update_switch_geometry(std::uint32_t stamp)
{
    if (pending_switches == nullptr || stamp == switch_update_stamp) {
        return;
    }
    pending_switches = pending_switches->UpdateSwitchGeometry();
    switch_update_stamp = stamp;
}

// Sections.

section_cell &region_section::cell_at(glm::dvec3 const &point, int dx, int dz)
{
    auto const column = cell_index(point.x - (centre.x - section_size / 2), dx);
    auto const row = cell_index(point.z - (centre.z - section_size / 2), dz);
    return cells[static_cast<std::size_t>(row * section_side_cells + column)];
}

void region_section::enclose_cell(section_cell const &cell)
{
    enlarge_radius(radius, glm::distance(centre, cell.centre) + static_cast<double>(cell.radius));
}

namespace {

bool is_switch(TTrack const &track) { return track.Kind == track_kind::switchtrack && track.SwitchExtension; }

} // namespace

void region_section::insert_track(section_cell &cell, TTrack *track)
{
    cell.insert_track(track);
    enclose_cell(cell);
    if (!is_switch(*track)) {
        return;
    }
    // Listed switches record their cell; one joining a later cell than the last listed comes last.
    if (switch_tracks.empty() || switch_tracks.back()->SwitchExtension->OwnerCell <= &cell) {
        switch_tracks.push_back(track);
    } else {
        list_switches();
    }
}

void region_section::list_switches()
{
    switch_tracks.clear();
    for (auto const &cell : cells) {
        for (auto *track : cell.tracks) {
            if (is_switch(*track)) {
                switch_tracks.push_back(track);
            }
        }
    }
}

// The region.

world_region::world_region() : sections(static_cast<std::size_t>(region_side_sections) * region_side_sections) {}

world_region::~world_region() = default;

bool world_region::contains_point(glm::dvec3 const &point)
{
    return point.x > -region_half_extent && point.x < region_half_extent && point.z > -region_half_extent &&
           point.z < region_half_extent;
}

int world_region::section_index(glm::dvec3 const &point)
{
    return grid_index(point.x) + grid_index(point.z) * region_side_sections;
}

region_section &world_region::section_at(glm::dvec3 const &point)
{
    auto const index = section_index(point);
    auto &slot = sections[static_cast<std::size_t>(index)];
    if (!slot) {
        // A clamped point gets the centre of its clamped column and row: one index, one centre.
        auto const column = index % region_side_sections;
        auto const row = index / region_side_sections;
        slot = std::make_unique<region_section>();
        slot->centre = {column * section_size - region_half_extent + section_size / 2, 0.0,
                        row * section_size - region_half_extent + section_size / 2};
        for (int cell_row = 0; cell_row < section_side_cells; ++cell_row) {
            for (int cell_column = 0; cell_column < section_side_cells; ++cell_column) {
                slot->cells[static_cast<std::size_t>(cell_row * section_side_cells + cell_column)].centre = {
                    slot->centre.x - 375.0 + cell_size * cell_column, 0.0, slot->centre.z - 375.0 + cell_size * cell_row};
            }
        }
    }
    return *slot;
}

region_section *world_region::find_section(int index) const
{
    if (index < 0 || index >= static_cast<int>(sections.size())) {
        return nullptr;
    }
    return sections[static_cast<std::size_t>(index)].get();
}

section_cell *world_region::place(glm::dvec3 const &point, region_section *&section)
{
    if (!contains_point(point)) {
        return nullptr;
    }
    section = &section_at(point);
    return &section->cell_at(point);
}

void world_region::add_track(TTrack *track)
{
    add_generated_track(track);
    for (auto const &end : track->EndPoints()) {
        if (contains_point(end)) {
            section_at(end).cell_at(end).register_track_end(track);
        }
    }
}

void world_region::add_generated_track(TTrack *track)
{
    region_section *section = nullptr;
    if (auto *cell = place(track->location, section)) {
        section->insert_track(*cell, track);
    }
}

track_end_result world_region::find_track_end(glm::dvec3 const &point, TTrack const *skip)
{
    if (!contains_point(point)) {
        return {};
    }
    for (auto *track : section_at(point).cell_at(point).track_ends) {
        if (track == skip) {
            continue;
        }
        if (auto const code = track->FreeEndAt(point); code >= 0) {
            return {code, track};
        }
    }
    return {};
}

void world_region::reconnect_track(TTrack *track)
{
    if (!track->Segment) {
        return;
    }
    if (track->PreviousTrack == nullptr) {
        auto const found = find_track_end(track->Segment->StartPoint, track);
        if (found.code == 0) {
            track->JoinStartToStart(found.track, 0);
        } else if (found.code == 1) {
            track->JoinStartToEnd(found.track, 1);
        }
    }
    if (track->NextTrack == nullptr) {
        auto const found = find_track_end(track->Segment->EndPoint, track);
        if (found.code == 0) {
            track->JoinEndToStart(found.track, 0);
        } else if (found.code == 1) {
            track->JoinEndToEnd(found.track, 1);
        }
    }
}

} // namespace scene

namespace simulation {

scene::world_region *region = nullptr;

} // namespace simulation
