// The spatial index of the loaded scenery: 500 x 500 sections of 1000 m, each of 4 x 4 cells of 250 m.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "gfx/geometry_ref.h"

class TTrack;
class TTraction;
class TAnimModel;
class TEventLauncher;
class TMemCell;
class sound_source;

namespace scene {

class basic_node;

// Grid of the region: sections along each axis, their size, the cells of a section along each axis.
inline constexpr int region_side_sections = 500;
inline constexpr double section_size = 1000.0;
inline constexpr int section_side_cells = 4;
inline constexpr double cell_size = 250.0;
inline constexpr double region_half_extent = 250000.0;
inline constexpr float section_start_radius = 707.1068f; // 500 x sqrt 2
inline constexpr float cell_start_radius = 176.7767f;    // 125 x sqrt 2

// A free track end found at a point: the code of TTrack::FreeEndAt and the piece; -1 and null for none.
struct track_end_result {
    int code = -1;
    TTrack *track = nullptr;
};

// r grows to the candidate only when the candidate is larger; a NaN never enlarges it.
void enlarge_radius(float &radius, double candidate);

class section_cell {
public:
    // Each insert marks the cell as holding content.
    void insert_track(TTrack *track);
    void insert_model(TAnimModel *model);
    void insert_launcher(TEventLauncher *launcher);
    void insert_memcell(TMemCell *memcell);
    void insert_sound(sound_source *sound);
    // Listed once however many of the piece's ends fall in the cell; content unchanged.
    void register_track_end(TTrack *track);
    void register_traction_end(TTraction *traction);
    // The radius grows to reach around the node.
    void enclose_node(basic_node &node);

    void erase_model(TAnimModel *model);
    void erase_memcell(TMemCell *memcell);

    // True when the cell has no renderer geometry yet: the caller brings the piece up to date now.
    // Otherwise the piece joins the cell's chain of moving geometry.
    bool queue_switch_update(TTrack *track);
    // Advances the chain at most once per frame stamp.
    void update_switch_geometry(std::uint32_t stamp);

    glm::dvec3 centre{};
    float radius = cell_start_radius;
    bool has_content = false;
    std::vector<TTrack *> tracks;
    std::vector<TAnimModel *> models_opaque;
    std::vector<TAnimModel *> models_translucent;
    std::vector<TTraction *> traction;
    std::vector<sound_source *> sounds;
    std::vector<TEventLauncher *> launchers;
    std::vector<TMemCell *> memcells;
    std::vector<TTrack *> track_ends;
    std::vector<TTraction *> traction_ends;
    bool geometry_created = false;
    std::uint32_t switch_update_stamp = 0;
    TTrack *pending_switches = nullptr;
};

class region_section {
public:
    // The cell of a point with an offset of whole cells, clamped to the section.
    section_cell &cell_at(glm::dvec3 const &point, int dx = 0, int dz = 0);
    // The section's radius grows to enclose the cell.
    void enclose_cell(section_cell const &cell);

    glm::dvec3 centre{};
    float radius = section_start_radius;
    std::array<section_cell, section_side_cells * section_side_cells> cells; // row x 4 + column
    gfx::geometry_ref geometry_bank{};
    bool geometry_created = false;
    gfx::geometry_ref map_outline{};
};

class world_region {
public:
    world_region();
    ~world_region();
    world_region(world_region const &) = delete;
    world_region &operator=(world_region const &) = delete;

    // Open bounds on x and z; y is not tested.
    static bool contains_point(glm::dvec3 const &point);
    // Column + row x 500, each clamped to the grid.
    static int section_index(glm::dvec3 const &point);
    // Created with the centre of its (clamped) column and row when missing.
    region_section &section_at(glm::dvec3 const &point);
    // Null when the section was never created.
    region_section *find_section(int index) const;

    // Places the piece at its location and registers its end points inside the region.
    void add_track(TTrack *track);
    // Pieces made at run time: placed, but their ends are not offered for joining.
    void add_generated_track(TTrack *track);
    void add_model(TAnimModel *model);
    void add_launcher(TEventLauncher *launcher);
    void add_memcell(TMemCell *memcell);
    void add_sound(sound_source *sound);

    // The first piece other than `skip` registered in the point's cell with a free end there.
    track_end_result find_track_end(glm::dvec3 const &point, TTrack const *skip);
    // Joins the piece's free ends to whatever free ends lie at its segment's end points.
    void reconnect_track(TTrack *track);

    gfx::geometry_ref map_bank{};
    gfx::geometry_ref map_markers{};
    std::vector<std::unique_ptr<region_section>> sections; // column + row x 500; null until used
    std::vector<region_section *> scratch_sections;

private:
    // The section that received a node grows to enclose its cell.
    section_cell *place(glm::dvec3 const &point, region_section *&section);
};

} // namespace scene

namespace simulation {
// The current scene region; null when no scenario is loaded.
extern scene::world_region *region;
} // namespace simulation
