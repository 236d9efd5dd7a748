// The spatial index of the loaded scenery: 500 x 500 sections of 1000 m, each of 4 x 4 cells of 250 m.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "gfx/geometry_ref.h"
#include "scene/shape_node.h"

class TTrack;
class TTraction;
class TDynamicObject;
struct TAnimPantograph;
class TAnimModel;
class TEventLauncher;
class TMemCell;
class sound_source;

namespace scene {

class basic_node;
struct scratch_data; // shapes: the scenery reader's per-load record
class cache_reader;  // shapes: region cache records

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

// wires: a span end found at a point: end 0 at Point1, 1 at Point2; -1 and null for none.
struct traction_end_result {
    int end = -1;
    TTraction *traction = nullptr;
};
// wires: a feeding candidate with its squared distance to the asked point.
struct traction_feed_candidate {
    traction_end_result result;
    float distance_squared = 3.40282347e+38f;
};

// services: the nearest vehicle found and its squared distance; the largest float and null for none.
struct vehicle_search_result {
    float distance_squared = 3.40282347e+38f;
    TDynamicObject *vehicle = nullptr;
};

// r grows to the candidate only when the candidate is larger; a NaN never enlarges it.
void enlarge_radius(float &radius, double candidate);

// launchers: logs the launcher and posts "queueevent" for its second event while shift is held, else its first.
void fire_event_launcher(TEventLauncher const &launcher);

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

    // wires: the span is listed and becomes the origin of its own geometry's cell.
    void insert_traction(TTraction *traction);

    // shapes: owned static geometry pieces of the cell.
    // Merged into a piece of equal ranges less than 25 m away, else appended with the cell centre as origin.
    void insert_shape(shape_node piece);
    std::vector<shape_node> shapes_opaque;
    std::vector<shape_node> shapes_translucent;
    std::vector<lines_node> lines;
    // shapes: one cell record of the region cache into this (fresh) cell; false on a bad record.
    bool deserialize(cache_reader &reader, std::vector<std::string> &material_names);

    // services: the vehicles on the cell's tracks within the radius; among equal distances the later wins.
    vehicle_search_result nearest_vehicle(glm::dvec3 const &point, float radius, bool with_driver,
                                          bool nearer_end) const;
    // The pantograph at P against the spans with an end in the cell; false once it broke.
    bool test_pantograph(TDynamicObject &vehicle, TAnimPantograph &pantograph, glm::dvec3 const &point) const;
};

class region_section {
public:
    // The cell of a point with an offset of whole cells, clamped to the section.
    section_cell &cell_at(glm::dvec3 const &point, int dx = 0, int dz = 0);
    // The section's radius grows to enclose the cell.
    void enclose_cell(section_cell const &cell);
    // The piece joins one of the section's cells.
    void insert_track(section_cell &cell, TTrack *track);

    glm::dvec3 centre{};
    float radius = section_start_radius;
    gfx::geometry_ref map_outline{};
    // The switches of the cells in cell and list order, so that the map reads their set routes without
    // visiting every track; refreshed whenever a switch joins a cell or the cells' lists are reordered.
    std::vector<TTrack *> switch_tracks;
    std::array<section_cell, section_side_cells * section_side_cells> cells; // row x 4 + column
    gfx::geometry_ref geometry_bank{};
    bool geometry_created = false;

    // wires: the best powered span end of this section for a span asking at a point.
    traction_feed_candidate find_feeding_span(glm::dvec3 const &point, TTraction const *asking, int end);

    // shapes: near, translucent or range-limited pieces go to their cell, the rest merge section-wide.
    void insert_shape(shape_node piece);
    // Into the cell of its centre, merged with equal-range lines less than 10 m away.
    void insert_lines(lines_node lines);
    std::vector<shape_node> shapes; // section-wide opaque pieces
    // shapes: the region cache record after the index: size, centre, radius, shapes and 16 cells.
    void serialize(std::ostream &stream) const;
    // Into this fresh section; material names in shape order (section-wide, then cell by cell).
    bool deserialize(cache_reader &reader, std::vector<std::string> &material_names);

    // services: the nearest point on a track in the 3 x 3 cells around the point; three NaNs for none.
    glm::vec3 nearest_track_point(glm::dvec3 const &point);
    // The map chunk of the set route of every switch in the section.
    void collect_switch_chunks(std::vector<gfx::geometry_ref> &list) const;
    // switch_tracks anew from the cells.
    void list_switches();
    // Once per section: the renderer geometry of everything placed in it, in the section's bank.
    void build_geometry();
    // launchers: the launchers of the cells within the radius that are active for the camera (or the
    // player's vehicle) fire on their time test, then again on their key test.
    void check_launchers(glm::dvec3 const &camera, float radius);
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

    // wires: placing spans and finding span ends after loading.
    void add_traction(TTraction *traction);
    // The first span other than `skip` registered in the point's cell with a free end there.
    traction_end_result find_traction_end(glm::dvec3 const &point, TTraction const *skip);
    // The nearest span of the asking span's section whose end toward the point has a source.
    traction_end_result find_feeding_span(glm::dvec3 const &point, TTraction const *asking, int end);

    // shapes: text triangle nodes (transform set) are rotated, moved by the origin and split at section
    // borders; model shapes come in world coordinates. Pieces outside the region are reported and dropped.
    void add_shape(shape_node shape, scratch_data const &scratch, bool transform);
    void add_lines(lines_node lines, scratch_data const &scratch);
    // shapes: the ".sbt" region cache of a scenario. The file is validated whole: a damaged one counts as
    // missing and loading it adds nothing.
    bool has_binary_cache(std::string const &scenario) const;
    bool load_binary_cache(std::string const &scenario);
    // Through a temporary file and a rename, so that no partial cache is left.
    void save_binary_cache(std::string const &scenario) const;

    // services: the created sections whose sphere reaches the point's, in row-major order. The list is
    // scratch_sections, refilled by every call. A NaN or negative radius counts as 0.
    std::vector<region_section *> &sections_near(glm::dvec3 const &point, float radius);
    vehicle_search_result nearest_vehicle(glm::dvec3 const &point, float radius, bool with_driver, bool nearer_end);
    // Every vehicle on the tracks of the cells within 2000 m gets the radio-stop signal.
    void radio_stop_near(glm::dvec3 const &point);
    // One lines chunk of track outlines per created section, in a new map bank.
    void build_map_outline();
    // Finds the span that pantograph `index` of the vehicle touches, or breaks it on a wire far too low.
    void test_pantograph(TDynamicObject &vehicle, int index);
    // launchers: the picked node's namesake launchers in its cell whose radius reaches it and whose condition holds.
    void trigger_launchers(basic_node const &node);
    // launchers: once per simulation step, the launchers within 1000 m of the camera; nothing before the start.
    void check_launchers_near_camera();
    // sounds: every frame, the looping scenery sounds and the vehicles of the cells within 2750 m of the camera.
    void refresh_sounds_near_camera();
    // One point per map object, into the marker chunk (overwritten in place once it exists).
    void update_map_markers();
    // The scenery sound nodes of every created section, in index, cell and list order.
    void export_sounds(std::ostream &stream) const;

private:
    // The section that received a node grows to enclose its cell.
    section_cell *place(glm::dvec3 const &point, region_section *&section);
};

} // namespace scene

namespace simulation {
// The current scene region; null when no scenario is loaded.
extern scene::world_region *region;
} // namespace simulation
