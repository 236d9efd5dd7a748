// Legacy drawing of the scene on a 2.1 compatibility window: the region walk by mode and the opaque vehicle draw.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "cab/driver_cab.h"
#include "core/timer.h"
#include "events/memcell.h"
#include "scene/headlights.h"
#include "scene/traction.h"
#include "tests/support/png_compare.h"
#include "gfx/geometry_bank.h"
#include "simulation/scene_environment.h"
#include "simulation/sky_models.h"
#include "simulation/state_controller.h"
#include "gfx/legacy/legacy_gl_state.h"
#include "gfx/legacy/opengl_renderer.h"
#include "legacy_gl_support.h"
#include "physics/vehicle_physics.h"
#include "scene/track.h"
#include "scene/world_region.h"
#include "scene_builders.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace {

using legacy_test::expect_colour;
using legacy_test::side;
using mode = opengl_renderer::rendermode;
using bytes4 = std::array<std::uint8_t, 4>;

// Everything sits around this point of the first cell of a section; the camera looks down -z at it.
glm::dvec3 const spot{125.0, 0.0, 125.0};

// Base fixture that assembles a small region by hand and draws it through the renderer. The
// vectors own the objects, while the region's cells, the tracks and the instances refer to them by
// plain pointer. The usual order is shapes, build(), then tracks, vehicles and instances, then
// look() and a render call whose counters and pixels are checked.
class legacy_scene : public legacy_test::renderer_test {
protected:
    void SetUp() override {
        renderer_test::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be
        // asked for here before the renderer is used.
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(start());
        plain = renderer->Lookup_Material("plain", true);
        ASSERT_NE(plain, 0);
        bank = renderer->Make_Geometry_Bank();
        region = std::make_unique<scene::world_region>();
    }
    void TearDown() override {
        // The region goes first because its cells point at the tracks, instances and memory cells
        // freed below. Vehicles and instances go before the models they point at.
        region.reset();
        vehicles.clear();
        instances.clear();
        memcells.clear();
        tracks.clear();
        models.clear();
        simulation::player_cab = nullptr;
        free_fly = false;
        timer_set_delta_override(-1.0);
        renderer_test::TearDown();
    }
    scene::section_cell &cell_at(glm::dvec3 const &point) { return region->section_at(point).cell_at(point); }
    // A section-wide shape, or with `in_cell` one of the point's cell, tested for range.
    void add_shape(glm::dvec3 const &centre, float half, glm::vec4 const &colour, bool in_cell,
                   double range_min = 0.0) {
        // The material is whatever plain holds at the moment of the call. Tests swap plain for a
        // while to give some shapes another material.
        auto shape = gfx_test::quad(centre, half, colour, plain, false);
        if (in_cell) {
            // A minimum above zero is what makes the shape a cell shape, so a requested 0 is
            // raised to a tiny value. The number is a squared distance: 100 stands for 10 m.
            shape.range_min_squared = std::max(range_min, 1e-9);
        }
        region->section_at(centre).insert_shape(std::move(shape));
    }
    // Makes the geometry of the shapes added so far (and the section around the spot); tracks, which
    // carry their own chunks here, come after it.
    void build() {
        region->section_at(spot);
        for (auto &section : region->sections) {
            // Sections that nothing has asked for are null entries in the region's table and are
            // skipped.
            if (section) {
                section->build_geometry();
            }
        }
    }
    // A quad chunk of side 2 x half facing +z at a world point, relative to an origin.
    gfx::geometry_ref chunk_at(glm::dvec3 const &point, glm::dvec3 const &origin, float half = 1.f) {
        gfx::vertex_list vertices(4);
        glm::vec2 const corners[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        // The subtraction happens in double precision and only the short difference is cut to
        // float. World coordinates can be hundreds of kilometres from zero, where a float no
        // longer resolves fine detail.
        auto const centre = glm::vec3(point - origin);
        for (int i = 0; i < 4; ++i) {
            auto &vertex = vertices[static_cast<std::size_t>(i)];
            // The corners run bottom left, bottom right, top left, top right. As a triangle strip,
            // that order winds both triangles counter-clockwise as seen from +z, so the quad
            // survives culling when viewed from there.
            vertex.position = centre + glm::vec3(corners[i] * half, 0.f);
            vertex.normal = {0.f, 0.f, 1.f};
            vertex.texture = (corners[i] + 1.f) * 0.5f;
        }
        return renderer->Add_Geometry(vertices, bank, GL_TRIANGLE_STRIP);
    }
    // A track whose first material's chunk is a quad at the point.
    TTrack &add_track(glm::dvec3 const &point, float half = 1.f) {
        auto &track = *tracks.emplace_back(std::make_unique<TTrack>(scene::node_header{}));
        // The location is set before the track is handed to its cell, and the cell has the track
        // before the section encloses that cell.
        track.location = point;
        auto &cell = cell_at(point);
        cell.insert_track(&track);
        region->section_at(point).enclose_cell(cell);
        track.PrimaryMaterial = plain;
        // The vertices are relative to the centre of the cell and not to the track's own location.
        // add_second_chunk() uses the same origin, so both chunks land on the same spot.
        track.PrimaryGeometry.push_back(chunk_at(point, cell.centre, half));
        return track;
    }
    // The track's second material gets a chunk too.
    void add_second_chunk(TTrack &track) {
        track.SecondaryMaterial = plain;
        track.SecondaryGeometry.push_back(chunk_at(track.location, cell_at(track.location).centre));
    }
    // A model of one mesh node: a quad of side 2 x half around its origin.
    TModel3d *make_model(float half = 0.5f, glm::vec4 const &colour = glm::vec4(1.f)) {
        auto &model = *models.emplace_back(std::make_unique<TModel3d>());
        model.flags = 0x10101010;
        auto *node = new TSubModel();
        node->type = submodel_kind::mesh;
        node->flags = legacy_test::opaque_all;
        node->material = plain;
        node->diffuse = colour;
        // Point and origin are both zero, so the quad lies in the model's own space and is placed
        // by whatever carries the model.
        node->geometry = chunk_at({}, {}, half);
        model.root = node;
        return &model;
    }
    TAnimModel &add_instance(glm::dvec3 const &point) {
        auto &instance = *instances.emplace_back(std::make_unique<TAnimModel>(scene::node_header{}));
        instance.Model = make_model();
        instance.render_flags = 0x10101010;
        instance.bounding_radius = 1.f;
        instance.location = point;
        // The region receives a plain pointer. The object stays owned by instances, whose
        // unique_ptr keeps its address fixed while the vector grows.
        region->add_model(&instance);
        return instance;
    }
    // A vehicle of radius 1 whose body is the model; on the track when one is given.
    TDynamicObject &add_vehicle(glm::dvec3 const &point, TTrack *track = nullptr) {
        auto &vehicle = *vehicles.emplace_back(std::make_unique<TDynamicObject>());
        vehicle.Model = make_model(1.f, {0.5f, 1.f, 0.25f, 1.f});
        vehicle.ReplaceableSkins.RenderFlags = 0x30300030;
        vehicle.ModelMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "car", 1);
        // With W = L = H = 2 / sqrt(3), half the diagonal of the box is 0.5 * sqrt(3 * 4 / 3) = 1,
        // which gives the radius of 1.
        auto const edge = 2.0 / std::sqrt(3.0);
        vehicle.Physics->W = vehicle.Physics->L = vehicle.Physics->H = edge;
        vehicle.Position = point;
        if (track != nullptr) {
            // The region walk reaches a vehicle through the list of its track. Without a track the
            // vehicle is drawn only when a test passes it to Render_Vehicle() itself.
            track->VehicleList.push_back(&vehicle);
        }
        return vehicle;
    }
    // A pass from the camera looking down -z.
    void look(mode pass_mode, glm::dvec3 const &camera) {
        pass(pass_mode, camera);
        legacy_gl::forget_colour();
        // White is set afresh for each pass, so a tint left by an earlier draw in the same test
        // cannot reach the pixels that are checked.
        legacy_gl::set_colour(glm::vec4(1.f));
        if (pass_mode == mode::color || pass_mode == mode::reflections) {
            probe_lighting();
        }
    }
    // This is a reference into the current pass, so the numbers belong to the latest look() and
    // change with the next one.
    opengl_renderer::draw_counters const &counts() const { return renderer->current_pass.counters; }
    // The pixel a world point at the camera's height projects to, for a camera looking down -z.
    static int column(glm::dvec3 const &point, glm::dvec3 const &camera) {
        // The test projection spans 90 degrees, so the normalised x is the sideways distance
        // divided by the depth. A point 3 m to the left at 10 m gives -0.3, which is column 0.35 *
        // side.
        auto const ndc = (point.x - camera.x) / (camera.z - point.z);
        return static_cast<int>(std::floor((ndc * 0.5 + 0.5) * side));
    }

    material_ref plain = 0;
    gfx::geometry_ref bank;
    std::unique_ptr<scene::world_region> region;
    std::vector<std::unique_ptr<TModel3d>> models;
    std::vector<std::unique_ptr<TTrack>> tracks;
    std::vector<std::unique_ptr<TAnimModel>> instances;
    std::vector<std::unique_ptr<TMemCell>> memcells;
    std::vector<std::unique_ptr<TDynamicObject>> vehicles;
};

// Tests of Render_Region(): which sections and cells it visits, what each mode draws from them,
// and the state it must leave behind.
class legacy_region_walk : public legacy_scene {
protected:
    // A section shape, and in the first cell a shape, a track with a vehicle and a model instance.
    void fixture_cell() {
        add_shape(spot + glm::dvec3(0.0, 0.0, -20.0), 2.f, glm::vec4(1.f), false);
        add_shape(spot + glm::dvec3(3.0, 0.0, 0.0), 1.f, glm::vec4(1.f), true);
        // The geometry is made here, between the shapes and the track, because the track brings a
        // chunk of its own and must come after this step.
        build();
        auto &track = add_track(spot);
        add_vehicle(spot + glm::dvec3(0.0, 0.0, -5.0), &track);
        add_instance(spot + glm::dvec3(-3.0, 0.0, 0.0));
    }
};

TEST_F(legacy_region_walk, the_section_window_is_clipped_to_the_region) {
    // 500 m inside the region's corner: the window would reach sections -1 and beyond
    glm::dvec3 const corner{-250000.0 + 500.0, 0.0, -250000.0 + 500.0};
    add_shape(corner + glm::dvec3(0.0, 0.0, -10.0), 1.f, glm::vec4(1.f), false);
    look(mode::color, corner);
    renderer->Render_Region(*region);
    ASSERT_EQ(renderer->sections.size(), 1U);
    // The camera stands near the lowest corner of the region, so section 0 is the one that holds
    // the shape. The neighbours at negative indices must be clipped away without being looked up.
    EXPECT_EQ(renderer->sections.front(), region->find_section(0));
    EXPECT_EQ(counts().shapes, 1U);
    // a camera that is not finite reads nothing
    look(mode::color, {std::nan(""), 0.0, 0.0});
    renderer->Render_Region(*region);
    EXPECT_TRUE(renderer->sections.empty());
    // The count has to fall from 1 to 0: with a position that is not a number, no section is
    // listed and the shape of the previous pass is not drawn again.
    EXPECT_EQ(counts().shapes, 0U);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(legacy_region_walk, each_mode_draws_its_part_of_the_cell) {
    fixture_cell();
    auto const camera = spot + glm::dvec3(0.0, 0.0, 10.0);
    struct row {
        mode pass_mode;
        int fidelity;
        std::uint32_t shapes, paths, models, vehicles, submodels;
    };
    // submodels: the instance's node and the vehicle's body
    for (auto const &[pass_mode, fidelity, shapes, paths, models, vehicles, submodels] : {
             // Colour draws everything: the section shape and the cell shape, the track, the
             // instance and the vehicle. Reflections grow with fidelity: 0 keeps the section
             // shape, 1 adds the cell's shape, track and instance, and 2 adds the vehicle. The
             // submodel count stays at 1 in that last row because a reflected vehicle is counted
             // but draws none of its models.
             row{mode::color, 0, 2, 1, 1, 1, 2},
             row{mode::pickcontrols, 2, 0, 0, 0, 0, 0},
             row{mode::reflections, 0, 1, 0, 0, 0, 0},
             row{mode::reflections, 1, 2, 1, 1, 0, 1},
             row{mode::reflections, 2, 2, 1, 1, 1, 1},
             row{mode::shadows, 0, 2, 0, 1, 1, 2},
         }) {
        // The fidelity is set before look(), so both the pass set-up and the walk see the value of
        // this row.
        global_settings().gfx_reflections_fidelity = fidelity;
        look(pass_mode, camera);
        renderer->Render_Region(*region);
        auto const what = ::testing::Message() << "mode " << pass_mode << ", fidelity " << fidelity;
        EXPECT_EQ(counts().shapes, shapes) << what;
        EXPECT_EQ(counts().paths, paths) << what << " (a rail track casts through its second material only, which it lacks)";
        EXPECT_EQ(counts().models, models) << what;
        EXPECT_EQ(counts().vehicles, vehicles) << what;
        EXPECT_EQ(counts().submodels, submodels) << what;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(legacy_region_walk, shadow_modes_draw_back_faces_and_switch_culling_on_again) {
    add_shape(spot, 1.f, glm::vec4(1.f), false);
    build();
    // from behind the quad, looking down +z
    auto const camera = spot + glm::dvec3(0.0, 0.0, -5.0);
    auto const turned = glm::rotate(glm::mat4(1.f), glm::radians(180.f), glm::vec3(0.f, 1.f, 0.f));
    for (auto const pass_mode : {mode::color, mode::shadows, mode::cabshadows}) {
        // The half turn about y makes the camera at z - 5 look along +z, at the back of a quad
        // that faces +z.
        pass(pass_mode, camera, turned);
        if (pass_mode == mode::color) {
            probe_lighting();
        }
        renderer->Render_Region(*region);
        // The colour pass culls the back face and the pixel stays 0. The two shadow modes draw it
        // and give 255.
        bool const drawn = pass_mode != mode::color;
        EXPECT_EQ(bytes(side / 2, side / 2)[0], drawn ? 255 : 0) << "mode " << pass_mode;
        // Culling has to be on again after each mode. If a shadow pass left it changed, every
        // later pass would draw with the wrong faces.
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "mode " << pass_mode;
    }
}

TEST_F(legacy_region_walk, shapes_in_range_from_their_minimum_and_zoom_and_reflections_change_the_measure) {
    // a cell shape 10 m ahead: measure 100
    auto const camera = spot + glm::dvec3(0.0, 0.0, 10.0);
    add_shape(spot, 1.f, glm::vec4(1.f), true, 100.0);
    build();
    // The reference lets each row change the limits in place without rebuilding geometry. It holds
    // only as long as no further shape is inserted into this cell.
    auto &shape = cell_at(spot).shapes_opaque.front();
    struct row {
        mode pass_mode;
        float zoom;
        double range_min, range_max;
        bool drawn;
    };
    // A shape is drawn when minimum <= measure < maximum. The plain measure is 10 * 10 = 100. Zoom
    // 2 divides it by 2 * 2 and gives 25, inside 25 to 26 but below a minimum of 100. Reflections
    // ignore the zoom and add 250 * 250, so the measure is 100 + 62500 = 62600.
    for (auto const &[pass_mode, zoom, range_min, range_max, drawn] : {
             row{mode::color, 1.f, 100.0, 1e9, true},    // at its minimum
             row{mode::color, 1.f, 0.0, 100.0, false},   // at its maximum
             row{mode::color, 2.f, 25.0, 26.0, true},    // zoom 2: a quarter
             row{mode::color, 2.f, 100.0, 1e9, false},
             row{mode::reflections, 2.f, 62600.0, 62601.0, true}, // plain + 62 500
         }) {
        global_settings().view_scale = zoom;
        global_settings().gfx_reflections_fidelity = 1;
        shape.range_min_squared = range_min;
        shape.range_max_squared = range_max;
        // The pass is set up after the zoom and the limits are in place, so nothing from the
        // previous row enters the measure.
        look(pass_mode, camera);
        renderer->Render_Region(*region);
        EXPECT_EQ(counts().shapes, drawn ? 1U : 0U) << "mode " << pass_mode << " zoom " << zoom << " range "
                                                     << range_min << ".." << range_max;
    }
}

TEST_F(legacy_region_walk, tracks_are_dimmed_by_their_environment_only_while_drawn) {
    build();
    struct row {
        int environment;
        float level;
    };
    std::vector<row> const rows{{3, 0.2f}, {0, 1.f}, {2, 0.4f}, {4, 1.f}}; // tunnel, flat, canyon, bridge
    std::vector<glm::dvec3> places;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The tracks stand at x offsets -3, -1, 1 and 3 with a half width of 0.5. They leave gaps
        // between them, so each sampled column belongs to one track.
        places.push_back(spot + glm::dvec3(-3.0 + 2.0 * static_cast<double>(i), 0.0, 0.0));
        add_track(places.back(), 0.5f).Environment = rows[i].environment;
    }
    auto const camera = spot + glm::dvec3(0.0, 0.0, 8.0);
    look(mode::color, camera);
    renderer->Render_Region(*region);
    EXPECT_EQ(counts().paths, 4U);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The tracks are white, so the pixel shows the light level directly: 0.2 in the tunnel,
        // 0.4 in the canyon and 1 for the two environments that do not dim.
        auto const level = rows[i].level;
        expect_colour(pixel(column(places[i], camera), side / 2), glm::vec3(level),
                      ("environment " + std::to_string(rows[i].environment)).c_str());
    }
    GLfloat diffuse[4] = {};
    // The dimming works on the shared sun light. The last track has level 1, and the light is read
    // back from GL to show that no reduced value outlives the walk.
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 1.f) << "the sun restored";
}

TEST_F(legacy_region_walk, shadow_passes_take_tracks_by_bed_height_kind_and_rank) {
    build();
    auto const camera = spot + glm::dvec3(0.0, 0.0, 10.0);
    // Rank 3 lies above the cutoff of 2 set in the loop, so a track with this material is left out
    // of the shadow pass.
    tree->write_texture_file("ranked.mat", "texture1: white4\nshadow_rank: 3\n");
    auto const ranked = renderer->Lookup_Material("ranked", true);
    struct row {
        char const *what;
        int subtype, kind;
        float bed_height;
        bool switch_extension;
        material_ref material;
        std::uint32_t paths;
    };
    // A road casts both chunks once its bed height reaches 0.35 in absolute value, so -0.35 counts
    // as well and 0.3 does not. Extra run-time bits in the subtype do not stop it from being a
    // road. A plain rail track casts its second chunk only, a rail switch casts nothing, and a
    // rank above the cutoff removes the track altogether.
    for (auto const &[what, subtype, kind, bed_height, switch_extension, material, paths] : {
             row{"a road low", track_subtype::road, track_kind::normal, 0.3f, false, plain, 0},
             row{"a road", track_subtype::road, track_kind::normal, 0.35f, false, plain, 2},
             row{"a road of run-time bits", track_subtype::road | track_subtype::generated, track_kind::normal, -0.35f,
                 false, plain, 2},
             row{"a rail track of kind 1", track_subtype::rail, track_kind::normal, 0.5f, false, plain, 1},
             row{"a rail switch", track_subtype::rail, track_kind::switchtrack, 0.5f, true, plain, 0},
             row{"ranked out", track_subtype::road, track_kind::normal, 0.5f, false, ranked, 0},
         }) {
        // The old region is replaced before the tracks are freed, since its cells still point at
        // them.
        region = std::make_unique<scene::world_region>();
        tracks.clear();
        build();
        global_settings().gfx_shadow_rank_cutoff = 2;
        auto &track = add_track(spot);
        // Every row has both chunks, so a count of 0 or 1 comes from the rules for shadows and not
        // from missing geometry.
        add_second_chunk(track);
        track.Subtype = subtype;
        track.Kind = kind;
        track.BedHeight = bed_height;
        track.PrimaryMaterial = track.SecondaryMaterial = material;
        // The switch also gets a trackbed with material and geometry. Its expected 0 therefore
        // means that the trackbed was passed over too.
        if (switch_extension) {
            track.SwitchExtension = std::make_shared<TSwitchExtension>(&track, 2);
            track.SwitchExtension->TrackbedMaterial = plain;
            track.SwitchExtension->TrackbedGeometry = chunk_at(spot, cell_at(spot).centre);
        }
        look(mode::shadows, camera);
        renderer->Render_Region(*region);
        EXPECT_EQ(counts().paths, paths) << what;
        // Each chunk that casts is one draw call, so both counters must agree.
        EXPECT_EQ(counts().drawcalls, paths) << what;
    }
}

TEST_F(legacy_region_walk, scenery_pick_colours_tracks_models_and_markers_and_blacks_out_shapes) {
    // the first cell's track and model just before the border of the next cell, whose shape covers the
    // track's right half; a section shape behind everything
    glm::dvec3 const track_point{125.0, 0.0, 248.0};
    glm::dvec3 const camera{125.0, 0.0, 256.0};
    // This shape is 120 m wide and 56 m from the camera, so it fills the whole picture. Any pixel
    // without a pickable node in front must then read black instead of the white clear colour.
    add_shape({125.0, 0.0, 200.0}, 60.f, glm::vec4(1.f), false);
    // In normalised x this shape reaches from 0 to 1 / 4 = 0.25 at a depth of 4 m, while the track
    // reaches from -0.125 to 0.125 at 8 m. The overlap is the right half of the track, although
    // the shape belongs to a cell of its own.
    add_shape({125.5, 0.0, 252.0}, 0.5f, glm::vec4(1.f), true);
    build();
    ASSERT_NE(&cell_at(track_point), &cell_at({125.5, 0.0, 252.0}));
    auto &track = add_track(track_point);
    auto &instance = add_instance({122.5, 0.0, 248.0});
    auto &memcell = *memcells.emplace_back(std::make_unique<TMemCell>(scene::node_header{}));
    memcell.location = {128.0, 0.0, 248.0};
    cell_at(memcell.location).insert_memcell(&memcell);
    for (bool const markers : {false, true}) {
        renderer->memcell_view = markers;
        // The position in this list becomes the colour, so entries left from the previous round
        // would shift every number. Render_Region() is called directly here, so the test empties
        // the list itself.
        renderer->picked_nodes.clear();
        look(mode::pickscenery, camera);
        // White differs from black and from the pick colours, so a pixel that nothing covered
        // cannot pass for a drawn one.
        glClearColor(1.f, 1.f, 1.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer->Render_Region(*region);
        std::vector<scene::basic_node *> expected{&track, &instance};
        if (markers) {
            expected.push_back(&memcell);
        }
        // With markers on, the memory cell takes the third place after the track and the instance,
        // so their colours do not change between the two rounds.
        EXPECT_EQ(renderer->picked_nodes, expected) << "markers " << markers;
        // The colour is the place in the list plus one, with 0 kept for no node. The track is
        // first and reads 1 in blue, the instance second and reads 2.
        EXPECT_EQ(bytes(column({124.4, 0.0, 248.0}, camera), side / 2), (bytes4{0, 0, 1, 255})) << "the track";
        EXPECT_EQ(bytes(column({122.5, 0.0, 248.0}, camera), side / 2), (bytes4{0, 0, 2, 255})) << "the model";
        EXPECT_EQ(bytes(column({125.75, 0.0, 252.0}, camera), side / 2), (bytes4{0, 0, 0, 255}))
            << "the next cell's shape in front of the track";
        EXPECT_EQ(bytes(column({128.0, 0.0, 248.0}, camera), side / 2), (bytes4{0, 0, 0, 255}))
            << "the marker draws nothing over the section shape";
        EXPECT_EQ(bytes(2, side / 2), (bytes4{0, 0, 0, 255})) << "the section shape";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(legacy_region_walk, each_listed_cell_moves_its_switches_once_per_frame) {
    fixture_cell();
    auto &cell = cell_at(spot);
    // a moving switch of the cell, without geometry of its own
    auto &piece = *tracks.emplace_back(std::make_unique<TTrack>(scene::node_header{}));
    piece.Kind = track_kind::switchtrack;
    piece.CreateSegments();
    piece.SwitchExtension->BladeTarget = 0.15f;
    cell.geometry_created = true;
    ASSERT_FALSE(cell.queue_switch_update(&piece));
    // A fixed step of 0.1 s makes the blade's travel independent of how fast the test runs.
    timer_set_delta_override(0.1);
    auto const camera = spot + glm::dvec3(0.0, 0.0, 10.0);
    auto const offset = [&] { return piece.SwitchExtension->BladeOffset; };
    auto const start = offset();
    // Setting the stamp by hand plays the part of a new frame. The cell stores the stamp of its
    // last update and moves its switches only when the renderer's stamp differs: 5 moves them, the
    // shadow pass with 5 again does not, and 6 moves them once more.
    renderer->frame_stamp = 5;
    look(mode::color, camera);
    renderer->Render_Region(*region);
    EXPECT_EQ(cell.switch_update_stamp, 5U);
    auto const moved = offset();
    EXPECT_GT(moved, start);
    look(mode::shadows, camera); // another pass of the same frame
    renderer->Render_Region(*region);
    EXPECT_EQ(offset(), moved);
    renderer->frame_stamp = 6;
    look(mode::color, camera);
    renderer->Render_Region(*region);
    // The blade must still be on its way after the first step. If one step took it to the target
    // of 0.15, this comparison could not hold.
    EXPECT_GT(offset(), moved);
}

// Tests of Render_Vehicle() called directly, without a region walk. One vehicle is placed at a
// chosen distance, and the return value, the counters and the drawn set are compared.
class legacy_vehicle_draw : public legacy_scene {
protected:
    void SetUp() override {
        legacy_scene::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The vehicle is owned by vehicles; this is a plain pointer that stays valid while the
        // vector grows.
        vehicle = &add_vehicle({});
    }
    // Drawn from the origin looking down -z, the vehicle at the distance ahead.
    bool drawn_at(double distance, mode pass_mode = mode::color) {
        // The camera is at the origin and looks down -z, so a positive distance lies ahead and a
        // negative one behind.
        vehicle->Position = {0.0, 0.0, -distance};
        look(pass_mode, {});
        auto const drawn = renderer->Render_Vehicle(vehicle);
        EXPECT_EQ(counts().vehicles, drawn ? 1U : 0U);
        // The drawn set outlives a single pass. A vehicle drawn in the previous call is still in
        // it, so a skip has to remove the entry and not merely avoid adding one.
        EXPECT_EQ(renderer->drawn_vehicles.count(vehicle), drawn ? 1U : 0U);
        return drawn;
    }
    void size(double radius) {
        // With no width and height the box diagonal is just L, and half of L = 2 * radius is the
        // radius asked for.
        vehicle->Physics->W = vehicle->Physics->H = 0.0;
        vehicle->Physics->L = 2.0 * radius;
    }
    // A model of one node placed at (0, 0, 0) of its own, in a colour of its own.
    TModel3d *part(glm::vec4 const &colour, float half = 0.25f) { return make_model(half, colour); }

    TDynamicObject *vehicle = nullptr;
};

TEST_F(legacy_vehicle_draw, size_range_and_view_volume_decide_and_every_skip_leaves_the_drawn_set) {
    // radius 3 at 1000 m: 3 / 1000 is exactly the size limit, which is not above it
    size(3.0);
    // 3 / 999 is a little above the limit of 0.003 and is drawn. One metre further the ratio
    // equals the limit and the vehicle is skipped.
    EXPECT_TRUE(drawn_at(999.0));
    EXPECT_FALSE(drawn_at(1000.0));
    size(1.0);
    EXPECT_TRUE(drawn_at(10.0));
    // The radius is huge so that the size rule passes easily: 4000 / 1251 is about 3.2. Only the
    // distance can then turn the vehicle away.
    size(4000.0);
    EXPECT_FALSE(drawn_at(1000.0 + 250.0 + 1.0)) << "beyond the draw range + 250 m, having been drawn";
    size(1.0);
    EXPECT_FALSE(drawn_at(-10.0)) << "behind the camera";
    // the player's own vehicle is not culled by the view volume unless in free fly
    auto cab = std::make_unique<TDriverCab>();
    cab->BindVehicle(vehicle);
    simulation::player_cab = cab.get();
    // The vehicle is as far behind the camera as in the case above. Being the player's own is the
    // one thing that changed.
    EXPECT_TRUE(drawn_at(-10.0));
    free_fly = true;
    EXPECT_FALSE(drawn_at(-10.0));
}

TEST_F(legacy_vehicle_draw, shadow_and_reflection_distances) {
    // a shadow pass measures from the viewer, at least 100 m; in free fly the floor goes
    vehicle->Position = {0.0, 0.0, -20.0};
    look(mode::shadows, {});
    ASSERT_TRUE(renderer->Render_Vehicle(vehicle));
    // The walk keeps squared distances. The vehicle is 20 m away, but the floor of 100 m raises
    // the value to 100 * 100 = 10000. In free fly the true 20 * 20 = 400 remains.
    EXPECT_DOUBLE_EQ(renderer->walk.distance, 10000.0);
    free_fly = true;
    look(mode::shadows, {});
    ASSERT_TRUE(renderer->Render_Vehicle(vehicle));
    EXPECT_DOUBLE_EQ(renderer->walk.distance, 400.0);
    free_fly = false;
    // reflections reach 250 m, mark the vehicle drawn and draw none of its models
    size(100.0);
    // The radius of 100 m keeps the size rule out of play, so 240 m and 260 m differ only in which
    // side of the 250 m limit they are on.
    EXPECT_TRUE(drawn_at(240.0, mode::reflections));
    EXPECT_EQ(counts().submodels, 0U);
    EXPECT_FALSE(drawn_at(260.0, mode::reflections));
}

TEST_F(legacy_vehicle_draw, picking_controls_walks_the_interior_only) {
    auto *interior = part({1.f, 0.f, 0.f, 1.f});
    vehicle->InteriorModel = interior;
    // The attachment and the vehicle's body are there to be ignored. If either were walked, the
    // list would hold more than the interior's node.
    vehicle->Attachments.push_back(part({0.f, 1.f, 0.f, 1.f}));
    renderer->picked_controls.clear();
    ASSERT_TRUE(drawn_at(5.0, mode::pickcontrols));
    ASSERT_EQ(renderer->picked_controls.size(), 1U);
    EXPECT_EQ(renderer->picked_controls.front(), interior->root);
}

TEST_F(legacy_vehicle_draw, shadow_modes_draw_every_part) {
    vehicle->InteriorModel = part(glm::vec4(1.f));
    vehicle->CargoModel = part(glm::vec4(1.f));
    vehicle->Attachments.push_back(part(glm::vec4(1.f)));
    vehicle->CouplerAdapters = {part(glm::vec4(1.f)), part(glm::vec4(1.f))};
    for (auto const pass_mode : {mode::shadows, mode::cabshadows}) {
        // Each mode starts a new pass with new counters, so the six parts are counted once per
        // mode and not added up.
        ASSERT_TRUE(drawn_at(5.0, pass_mode));
        EXPECT_EQ(counts().submodels, 6U) << "interior, load, attachment, two adapters and the body, mode "
                                          << pass_mode;
    }
}

TEST_F(legacy_vehicle_draw, the_body_reads_the_vehicle_light_level_and_the_sun_is_restored) {
    // The body's own colour is (0.5, 1, 0.25), so a light level of 0.5 must give (0.25, 0.5,
    // 0.125).
    vehicle->AmbientFactor = 0.5f;
    ASSERT_TRUE(drawn_at(5.0));
    expect_colour(pixel(side / 2, side / 2), glm::vec3(0.5f) * glm::vec3(0.5f, 1.f, 0.25f), "half the colour");
    GLfloat diffuse[4] = {};
    // The level is applied through the shared sun light. Left at half strength, it would darken
    // whatever is drawn after this vehicle.
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 1.f);
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    EXPECT_FALSE(glIsEnabled(GL_RESCALE_NORMAL));
}

TEST_F(legacy_vehicle_draw, parts_changed_for_the_draw_are_cleared_after_it) {
    // a lit lamp part; a cab part makes the preparation report changed parts
    auto *lamp_on = part(glm::vec4(1.f))->root;
    auto *lamp_off = part(glm::vec4(1.f))->root;
    auto *cab_part = part(glm::vec4(1.f))->root;
    auto &lamp = vehicle->HeadlampParts[0];
    // Both rounds light the lamp first. Without a cab part the preparation reports no change and
    // the lamp stays lit after the draw. With one it reports a change, and clearing the parts
    // afterwards leaves the off node visible.
    for (bool const changed : {false, true}) {
        lamp.SubmodelOn = lamp_on;
        lamp.SubmodelOff = lamp_off;
        lamp.SetState(TThreeStatePart::on);
        // SetState() alone records the state; Apply() carries it over to the visibility of the two
        // nodes, which the checks below read.
        lamp.Apply();
        vehicle->CabSubmodels[0] = changed ? cab_part : nullptr;
        ASSERT_TRUE(drawn_at(5.0));
        EXPECT_FALSE(vehicle->PartsChanged);
        EXPECT_EQ(lamp_on->visible, changed ? 0 : 1) << "changed " << changed;
        EXPECT_EQ(lamp_off->visible, changed ? 1 : 0) << "changed " << changed;
    }
}

TEST_F(legacy_vehicle_draw, adapters_sit_beyond_the_ends_the_rear_turned_and_the_load_at_its_offset) {
    // Without a body, the adapters are the only things that can colour the probed pixels.
    vehicle->Model = nullptr;
    auto &physics = *vehicle->Physics;
    // Half the length is 2 m and the coupler adds 0.5 m, so an adapter starts 2.5 m from the
    // middle. Its own reach of 0.1 to 0.5 m then gives 2.6 to 3.0 m.
    physics.L = 4.0;
    physics.Couplers[0].CouplerLength = 0.5;
    physics.Couplers[1].CouplerLength = 0.5;
    physics.LoadOffset = 0.4f;
    // an adapter lies flat and reaches from 0.1 to 0.5 m out along its own +z
    auto adapter = [&] {
        auto *model = part(glm::vec4(1.f));
        gfx::vertex_list square(4);
        // The strip starts at the +z edge, unlike the one in chunk_at(). Lying flat, the square is
        // then wound to face up.
        glm::vec2 const corners[] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        for (int i = 0; i < 4; ++i) {
            square[static_cast<std::size_t>(i)].position = {corners[i].x * 0.2f, 0.f, 0.3f + corners[i].y * 0.2f};
        }
        model->root->geometry = renderer->Add_Geometry(square, bank, GL_TRIANGLE_STRIP);
        return model;
    };
    vehicle->CouplerAdapters = {adapter(), adapter()};
    vehicle->Position = {};
    // from 5 m above, looking down: world +z at the bottom of the picture
    auto const down = glm::rotate(glm::mat4(1.f), glm::radians(90.f), glm::vec3(1.f, 0.f, 0.f));
    // Turning the view by 90 degrees about x brings world -y onto the viewing axis and world +z to
    // the bottom of the picture.
    pass(mode::shadows, {0.0, 5.0, 0.0}, down);
    // Each adapter is a single flat face. With culling off, the result depends on where it lies
    // and not on which side the camera sees.
    glDisable(GL_CULL_FACE);
    ASSERT_TRUE(renderer->Render_Vehicle(vehicle));
    // Same 90 degree projection as in column(), at a depth of 5 m: z = 2.8 gives -0.56 and so row
    // 0.22 * side, counted from the bottom.
    auto const row = [](double z) { return static_cast<int>(std::floor((-z / 5.0 * 0.5 + 0.5) * side)); };
    EXPECT_EQ(bytes(side / 2, row(2.8))[0], 255) << "the front adapter from 2.6 to 3.0 m";
    EXPECT_EQ(bytes(side / 2, row(-2.8))[0], 255) << "the rear one, turned, from -2.6 to -3.0 m";
    // An adapter moved to the rear but not turned would reach from -2.5 + 0.1 to -2.5 + 0.5, that
    // is from -2.4 to -2.0 m. The probe at -2.2 lies in the middle of that span.
    EXPECT_EQ(bytes(side / 2, row(-2.2))[0], 0) << "not where an unturned rear adapter would lie";
    EXPECT_EQ(bytes(side / 2, row(0.0))[0], 0) << "nothing between";

    // seen from the side, the load stands 0.4 m up
    vehicle->CouplerAdapters = {};
    // The load is 0.2 m high, so raised by 0.4 it fills 0.3 to 0.5 m and leaves the vehicle's
    // origin free for the second probe.
    vehicle->CargoModel = part(glm::vec4(1.f), 0.1f);
    pass(mode::shadows, {0.0, 0.0, 5.0});
    ASSERT_TRUE(renderer->Render_Vehicle(vehicle));
    auto const height = [](double y) { return static_cast<int>(std::floor((y / 5.0 * 0.5 + 0.5) * side)); };
    EXPECT_EQ(bytes(side / 2, height(0.4))[0], 255) << "the load at its offset";
    EXPECT_EQ(bytes(side / 2, height(0.0))[0], 0) << "not at the vehicle's origin";
}

} // namespace

namespace {

// Whole frames and picks over the fixture region, with the settings' camera looking down -z.
class legacy_region_frame : public legacy_scene {
protected:
    void SetUp() override {
        legacy_scene::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        simulation::is_ready = true;
        // Whole frames find the world through this global and not through an argument. It is a
        // plain pointer to the fixture's region, so a test that replaces the region has to set it
        // again.
        simulation::region = region.get();
        auto &settings = global_settings();
        settings.camera = {};
        settings.camera.position = spot + glm::dvec3(0.0, 0.0, 10.0);
        // flat light: a lit surface reads its colour
        settings.daylight.ambient = {1.f, 1.f, 1.f, 1.f};
        settings.daylight.diffuse = settings.daylight.specular = {0.f, 0.f, 0.f, 1.f};
        settings.overcast = 0.f;
        auto &environment = global_environment();
        // The environment is shared by all tests in the process, so the sun's elevation is kept
        // here and put back in TearDown().
        saved_sun = environment.sun.apparent_elevation;
        environment.sun.apparent_elevation = 30.0;
    }
    void TearDown() override {
        global_environment().sun.apparent_elevation = saved_sun;
        // The global pointer is dropped before the base TearDown frees the region it points at.
        simulation::region = nullptr;
        simulation::is_ready = false;
        legacy_scene::TearDown();
    }
    // The window pixel of a world point in a pass of the mode.
    glm::ivec2 window_pixel(glm::dvec3 const &point, mode pass_mode = mode::color) {
        opengl_renderer::renderpass_config config;
        renderer->Setup_Pass(config, pass_mode);
        auto const clip = config.projection * config.modelview * glm::vec4(glm::vec3(point - config.camera), 1.f);
        auto const ndc = glm::vec2(clip) / clip.w;
        // Rows count from the bottom here, as glReadPixels wants them. A pointer position counts
        // from the top, so callers that need one subtract the row from side.
        return glm::ivec2((ndc * 0.5f + 0.5f) * static_cast<float>(side));
    }
    // A wall at the spot that takes shadows but casts none (so no surface shades itself), and a small square 2 m
    // in front of it.
    void scene_with_occluder() {
        tree->write_texture_file("receiver.mat", "texture1: white4\nshadow_rank: 9\n");
        // add_shape() reads plain when it is called. The member is switched to the receiving
        // material for the wall and back again for the occluder, which must cast.
        plain = renderer->Lookup_Material("receiver", true);
        add_shape(spot, 4.f, glm::vec4(1.f), false);
        plain = renderer->Lookup_Material("plain", true);
        add_shape(spot + glm::dvec3(0.0, 0.0, 2.0), 0.5f, glm::vec4(1.f), false);
        build();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            renderer->Render_Frame();
        }
    }

    double saved_sun = 0.0;
};

TEST_F(legacy_region_frame, an_occluder_shades_the_wall_behind_it_by_the_shadow_colour) {
    // light from behind the camera, up and to the left: the shadow falls 1 m right and 0.4 m down
    global_settings().daylight.direction = glm::normalize(glm::vec3(0.5f, -0.2f, -1.f));
    // Over the 2 m between occluder and wall, a direction of (0.5, -0.2, -1) shifts the shadow by
    // (1, -0.4). It therefore covers x from 0.5 to 1.5.
    scene_with_occluder();
    // The probe at x = 1.25 is inside the shadow and not hidden by the occluder: seen from 10 m,
    // the square's edge at 0.5 covers the wall only up to 0.5 * 10 / 8 = 0.625.
    auto const shadowed = window_pixel(spot + glm::dvec3(1.25, -0.4, 0.0));
    auto const beside = window_pixel(spot + glm::dvec3(-1.5, -0.4, 0.0));
    for (bool const simple : {false, true}) {
        frames(2);
        // The wall is white and the light flat, so a shaded pixel reads the shadow colour itself.
        // In the basic configuration the same pixel stays white.
        glm::vec3 const shade = simple ? glm::vec3(1.f) : glm::vec3(0.25f, 0.3f, 0.35f);
        expect_colour(pixel(shadowed.x, shadowed.y), shade, simple ? "basic: no shadows" : "in the shadow");
        expect_colour(pixel(beside.x, beside.y), glm::vec3(1.f), "beside it");
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        if (!simple) {
            // the same world through a renderer in the basic configuration
            global_settings().simple_renderer = true;
            // The old renderer is destroyed before start() makes the next one. Its geometry
            // handles mean nothing to the new renderer, so the region, the bank and the material
            // references are made anew before the second round.
            global_renderer().reset();
            ASSERT_TRUE(start());
            region = std::make_unique<scene::world_region>();
            simulation::region = region.get();
            bank = renderer->Make_Geometry_Bank();
            scene_with_occluder();
            EXPECT_EQ(renderer->banks->units(), std::vector<unsigned int>{0}) << "the diffuse unit only";
        }
    }
}

TEST_F(legacy_region_frame, node_picks_need_control_picking_free_fly_and_debug_mode_or_the_editor) {
    build();
    auto &track = add_track(spot);
    auto &settings = global_settings();
    auto const cursor = [&](glm::dvec3 const &point) {
        auto const at = window_pixel(point, mode::pickscenery);
        // The half moves the pointer to the middle of the pixel, and the subtraction turns the row
        // around: bottom row 0 becomes side - 0.5.
        return glm::vec2(static_cast<float>(at.x) + 0.5f, static_cast<float>(side - at.y) - 0.5f);
    };
    auto const on_track = cursor(spot);
    auto const on_nothing = cursor(spot + glm::dvec3(0.0, 12.0, -40.0));
    struct row {
        bool mouse_control, free_camera, debug, editor, open;
    };
    // Control picking and free fly are both required, together with either debug mode or the
    // editor. The first two rows open the gate in each of the two ways, and the other three each
    // take away one requirement.
    for (auto const &entry : {row{true, true, true, false, true}, row{true, true, false, true, true},
                              row{false, true, true, true, false}, row{true, false, true, true, false},
                              row{true, true, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "control picking " << entry.mouse_control << ", free fly "
                                        << entry.free_camera << ", debug " << entry.debug << ", editor "
                                        << entry.editor);
        settings.mouse_control_active = entry.mouse_control;
        settings.editor_active = entry.editor;
        free_fly = entry.free_camera;
        debug_mode = entry.debug;
        // an open gate picks once a second with nothing waiting; a closed one clears the last pick
        settings.cursor_position = entry.open ? on_nothing : on_track;
        // Resolving directly does not ask the gate, so the starting pick can be made in the closed
        // rows too.
        renderer->Resolve_Node_Pick();
        ASSERT_EQ(renderer->Last_Picked_Node(), entry.open ? nullptr : &track);
        settings.cursor_position = on_track;
        renderer->Tick(1.0);
        EXPECT_EQ(renderer->Last_Picked_Node(), entry.open ? &track : nullptr);
    }
    // These flags are global and would otherwise open the gate for the tests that follow.
    debug_mode = false;
    free_fly = false;
}

TEST_F(legacy_region_frame, a_node_pick_answers_the_track_or_model_under_the_pointer) {
    add_shape({125.0, 0.0, 100.0}, 60.f, glm::vec4(1.f), false);
    build();
    auto &track = add_track(spot);
    auto &instance = add_instance(spot + glm::dvec3(-3.0, 0.0, 0.0));
    auto &settings = global_settings();
    settings.mouse_control_active = true;
    free_fly = true;
    debug_mode = true;
    struct row {
        glm::dvec3 point;
        scene::basic_node *expected;
    };
    // The third point is 40 m behind the spot and so behind the large shape at z = 100. The
    // pointer meets that shape, which is drawn black in a node pick, and the answer is no node.
    for (auto const &[point, expected] : {row{spot, &track}, row{instance.location, &instance},
                                          row{spot + glm::dvec3(0.0, 12.0, -40.0), nullptr}}) {
        auto const at = window_pixel(point, mode::pickscenery);
        settings.cursor_position = {static_cast<float>(at.x) + 0.5f, static_cast<float>(side - at.y) - 0.5f};
        // The answer starts as a real node, so the null expected in the last row has to come from
        // the callback. The counter covers the first row, where the start value equals the
        // expected one.
        scene::basic_node *answer = &track;
        int answers = 0;
        renderer->Queue_Node_Pick([&](scene::basic_node *node) {
            answer = node;
            ++answers;
        });
        // The step is far below a second. The queued caller is what makes this tick pick, and it
        // is answered within the same tick.
        renderer->Tick(0.01);
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(answer, expected);
        EXPECT_EQ(renderer->Last_Picked_Node(), expected);
    }
    // a node about to be freed is forgotten by the last pick and by the list a read decodes against
    settings.cursor_position = {};
    auto const at_instance = window_pixel(instance.location, mode::pickscenery);
    settings.cursor_position = {static_cast<float>(at_instance.x) + 0.5f, static_cast<float>(side - at_instance.y) - 0.5f};
    renderer->Resolve_Node_Pick();
    ASSERT_EQ(renderer->Last_Picked_Node(), &instance);
    // The last pick and the list both hold plain pointers, so a node has to be forgotten before it
    // is freed. The entry in the list is emptied but not erased: erasing it would move later nodes
    // forward, and colours already drawn would decode to the wrong node.
    renderer->Forget_Node(&instance);
    EXPECT_EQ(renderer->Last_Picked_Node(), nullptr);
    EXPECT_EQ(std::count(renderer->picked_nodes.begin(), renderer->picked_nodes.end(), &instance), 0);
    EXPECT_EQ(renderer->picked_nodes.size(), 2U) << "the slot stays for the other nodes' indices";
    renderer->Forget_Node(nullptr);
    // the first track's colour in the target
    auto const track_at = window_pixel(spot, mode::pickscenery);
    // This pick fills the list again from the start, so the track is back in first place and its
    // colour is 1 in blue.
    renderer->Resolve_Node_Pick();
    glBindFramebuffer(GL_FRAMEBUFFER, renderer->pick_target.framebuffer);
    std::array<std::uint8_t, 4> target{};
    // The window pixel is scaled to the 1024 wide pick target: a pixel at side / 2 is read at 512.
    // Multiplying before dividing keeps the whole-number result from losing the fraction early.
    glReadPixels(track_at.x * 1024 / side, track_at.y * 1024 / side, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, target.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(target, (bytes4{0, 0, 1, 255}));
    // The fixture's TearDown resets free_fly but not debug_mode.
    debug_mode = false;
}

} // namespace

namespace {

// Two whole fixture frames to look at: by day (shadows, translucency, a wire, a line node) and at night (moon,
// stars, a lamp's glare, a head-light on the wall), each against its reference picture.
class legacy_fixture_frames : public legacy_region_frame {
protected:
    static constexpr int picture_side = 160;
    // The window has its own size here. window_pixel() and column() scale by side and not by
    // picture_side, so these tests compare the whole window and do not probe single pixels.
    int window_side() const override { return picture_side; }
    void TearDown() override {
        // The head-light list is global, so the entry added for the night frame must not reach the
        // next test.
        simulation::headlights.clear();
        traction.clear();
        legacy_region_frame::TearDown();
    }
    void build_scene() {
        tree->write_texture_file("receiver.mat", "texture1: white4\nshadow_rank: 9\n");
        tree->write_texture_file("glass.tga", legacy_test::white_tga(4, 128, 128));
        tree->write_texture_file("glass.mat", "texture1: glass\n");
        plain = renderer->Lookup_Material("receiver", true);
        // the wall leaves the top of the picture to the sky; tiles, so that a spot light (lit per vertex) shows
        for (int row = 0; row < 12; ++row) {
            // Twelve tiles of 0.5 m make a wall of 6 m by 6 m. The centres run from -2.75 to 2.75
            // across and from -3.75 to 1.75 in height, so the wall covers -3 to 3 and -4 to 2.
            for (int column = 0; column < 12; ++column) {
                add_shape(spot + glm::dvec3(-2.75 + 0.5 * column, -3.75 + 0.5 * row, 0.0), 0.25f,
                          glm::vec4(0.9f, 0.9f, 0.85f, 1.f), false);
            }
        }
        plain = renderer->Lookup_Material("plain", true);
        add_shape(spot + glm::dvec3(-1.5, 0.5, 2.0), 0.7f, glm::vec4(0.2f, 0.7f, 0.3f, 1.f), false);
        auto glass = gfx_test::quad(spot + glm::dvec3(2.0, -0.5, 4.0), 1.f, glm::vec4(0.2f, 0.3f, 1.f, 1.f),
                                    renderer->Lookup_Material("glass", true), true);
        // The section is looked up from glass.centre before the argument takes the shape over,
        // since the object of a call is evaluated before its arguments.
        region->section_at(glass.centre).insert_shape(std::move(glass));
        build();
        // a wire above and a line node below, both across the picture
        auto &cell = cell_at(spot + glm::dvec3(0.0, 0.0, 3.0));
        auto const across = [&](double y, double z) {
            gfx::vertex_list line(2);
            // The points are relative to the centre of the cell that will hold them, the same rule
            // as for track chunks.
            line[0].position = glm::vec3(spot + glm::dvec3(-5.0, y, z) - cell.centre);
            line[1].position = glm::vec3(spot + glm::dvec3(5.0, y, z) - cell.centre);
            return renderer->Add_Geometry(line, bank, GL_LINES);
        };
        auto &wire = *traction.emplace_back(std::make_unique<TTraction>(scene::node_header{}));
        wire.location = spot + glm::dvec3(0.0, 3.0, 3.0);
        // The wire reaches 5 m to each side of its location, so the radius just encloses it. The
        // line node below follows the same measure.
        wire.bounding_radius = 5.f;
        wire.Thickness = 2.f;
        wire.Geometry = across(3.0, 3.0);
        cell.traction.push_back(&wire);
        scene::lines_node lines;
        lines.centre = spot + glm::dvec3(0.0, -2.5, 3.0);
        lines.radius = 5.f;
        lines.line_width = 3.f;
        lines.range_max_squared = 1e12;
        lines.diffuse = {1.f, 0.2f, 0.1f, 1.f};
        lines.geometry = across(-2.5, 3.0);
        cell.lines.push_back(std::move(lines));
        cell.has_content = true;
        region->section_at(cell.centre).enclose_cell(cell);
    }
    // A lamp facing the camera at the point, with its glare seen straight on, in the translucent model list.
    void add_lamp(glm::dvec3 const &point) {
        auto &model = *models.emplace_back(std::make_unique<TModel3d>());
        model.flags = 0x20202020;
        auto *lamp = new TSubModel();
        lamp->type = submodel_kind::free_spotlight;
        lamp->flags = 0x20202020 | submodel_flags::node_by_node;
        lamp->light_threshold = 0.5f;
        lamp->diffuse = {1.f, 0.9f, 0.6f, 1.f};
        // Both limits are stored as cosines, so the inner cone has the larger number: about 0.94
        // for 20 degrees against 0.77 for 40.
        lamp->cone_hotspot = std::cos(glm::radians(20.f));
        lamp->cone_falloff = std::cos(glm::radians(40.f));
        lamp->max_distance = 1e8f;
        model.root = lamp;
        auto &instance = *instances.emplace_back(std::make_unique<TAnimModel>(scene::node_header{}));
        instance.Model = &model;
        instance.render_flags = 0x30300030;
        instance.bounding_radius = 1.f;
        instance.location = point;
        instance.Angles = {0.f, 180.f, 0.f}; // its -z axis towards the camera
        region->add_model(&instance);
    }
    // The window, top row first, against reference/NAME.png; store mode writes it.
    void expect_picture(char const *name) {
        test_support::rgba_picture shot;
        shot.width = shot.height = picture_side;
        shot.format = "RGBA";
        std::vector<unsigned char> rows(static_cast<std::size_t>(picture_side * picture_side * 4));
        // GL returns the bottom row first and the picture wants the top row first, so the loop
        // copies from the far end: picture row 0 comes from GL row 159.
        glReadPixels(0, 0, picture_side, picture_side, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        auto const stride = static_cast<std::size_t>(picture_side * 4);
        shot.rgba.resize(rows.size());
        for (std::size_t row = 0; row < static_cast<std::size_t>(picture_side); ++row) {
            std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>((picture_side - 1 - row) * stride), stride,
                        shot.rgba.begin() + static_cast<std::ptrdiff_t>(row * stride));
        }
        // Alpha in the window depends on blending and is not part of what is seen. It is made
        // opaque so that only colour takes part in the comparison.
        for (std::size_t i = 3; i < shot.rgba.size(); i += 4) {
            shot.rgba[i] = 255;
        }
        auto const reference = std::filesystem::path(ZQ_SOURCE_DIR) / "tests/application/e2e/reference" /
                               (std::string(name) + ".png");
        // With the variable set, the picture is written as the new reference and nothing is
        // compared, so such a run says nothing about the drawing.
        if (std::getenv("E2E_STORE_REFERENCES") != nullptr) {
            ASSERT_TRUE(test_support::write_png(reference.c_str(), shot));
            return;
        }
        test_support::rgba_picture expected;
        ASSERT_TRUE(test_support::read_png(reference.c_str(), expected)) << reference;
        // The process number in the folder name keeps runs at the same time apart. The folder must
        // exist before the comparison writes its difference there; it is removed on a match and
        // kept with the shot on a failure.
        auto const kept = std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(kept);
        auto const match = test_support::compare_pictures(shot, expected, (kept / "difference.png").c_str());
        if (match.matched) {
            std::filesystem::remove_all(kept);
        } else {
            test_support::write_png((kept / "shot.png").c_str(), shot);
        }
        EXPECT_TRUE(match.matched) << match.summary << "; the picture and its difference kept in " << kept;
    }

    std::vector<std::unique_ptr<TTraction>> traction;
};

TEST_F(legacy_fixture_frames, a_day_frame_matches_its_picture) {
    auto &settings = global_settings();
    settings.camera.position = spot + glm::dvec3(0.0, 0.5, 12.0);
    settings.daylight.ambient = {0.45f, 0.45f, 0.45f, 1.f};
    settings.daylight.diffuse = {0.6f, 0.6f, 0.55f, 1.f};
    settings.daylight.direction = glm::normalize(glm::vec3(0.5f, -0.4f, -1.f));
    // The position is the direction turned around: the light travels along direction and so stands
    // on the opposite side.
    settings.daylight.position = -settings.daylight.direction;
    settings.light_level = 1.0;
    settings.fog_end = 3000.f;
    build_scene();
    frames(2);
    // The wire and the line are only a few pixels thick. The counters show that each was drawn
    // once in the colour pass, whatever the picture comparison makes of them.
    EXPECT_EQ(renderer->colour_pass.counters.traction, 1U);
    EXPECT_EQ(renderer->colour_pass.counters.lines, 1U);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    expect_picture("legacy_day");
}

TEST_F(legacy_fixture_frames, a_night_frame_matches_its_picture) {
    auto &settings = global_settings();
    settings.camera.position = spot + glm::dvec3(0.0, 0.5, 12.0);
    settings.daylight.ambient = {0.08f, 0.08f, 0.12f, 1.f};
    settings.daylight.diffuse = {0.1f, 0.1f, 0.15f, 1.f};
    settings.daylight.direction = glm::normalize(glm::vec3(0.3f, -0.6f, -1.f));
    settings.daylight.position = -settings.daylight.direction;
    settings.light_level = 0.05;
    settings.fog_end = 3000.f;
    auto &environment = global_environment();
    // This replaces the elevation of 30 that SetUp() gave. The base TearDown puts the original
    // back, while moon, dome, latitude and sidereal time are kept and restored in this test.
    environment.sun.apparent_elevation = -30.0;
    environment.sun.direction_vector = glm::normalize(glm::vec3(0.f, -1.f, 0.2f));
    auto const saved_moon = environment.moon;
    environment.moon.apparent_elevation = 15.0;
    environment.moon.direction_vector = glm::normalize(glm::vec3(-0.25f, 0.32f, -1.f));
    environment.moon.phase = 14.f;
    // a few stars ahead, the star field unturned
    auto const saved_latitude = environment.stars.latitude;
    auto const saved_sidereal = environment.sun.local_sidereal_time;
    environment.stars.latitude = 0.f;
    environment.sun.local_sidereal_time = 0.0;
    auto &stars = *models.emplace_back(std::make_unique<TModel3d>());
    stars.flags = 0x10101010;
    auto *points = new TSubModel();
    points->type = submodel_kind::stars;
    points->flags = 0x10101010 | submodel_flags::node_by_node;
    points->light_threshold = 0.5f;
    gfx::vertex_list field;
    // Seen from the camera, the top of the wall is 1.5 m up at 12 m, a slope of 0.125. The stars
    // have slopes from 0.2 to 0.4, so all four stand in the open sky.
    for (glm::vec2 const at : {glm::vec2(0.2f, 0.3f), glm::vec2(-0.3f, 0.35f), glm::vec2(0.05f, 0.4f), glm::vec2(0.35f, 0.2f)}) {
        gfx::mesh_vertex star;
        star.position = glm::normalize(glm::vec3(at, -1.f));
        star.normal = {1.f, 1.f, 0.9f}; // the point's colour
        field.push_back(star);
    }
    points->geometry = renderer->Add_Geometry(field, bank, GL_POINTS);
    stars.root = points;
    // The environment takes a plain pointer to a model that this fixture owns. It is set back to
    // null after the frames, before TearDown() frees the model.
    environment.stars.stars = &stars;
    build_scene();
    add_lamp(spot + glm::dvec3(3.0, 2.0, 1.0));
    simulation::headlight_entry lamp;
    // The head-light stands 8 m in front of the wall and shines along -z, so its beam falls on the
    // tiles the camera looks at.
    lamp.position = spot + glm::dvec3(-1.5, -2.0, 8.0);
    lamp.direction = {0.f, 0.f, -1.f};
    lamp.intensity = 1.f;
    lamp.lamp_count = 8;
    simulation::headlights.entries.push_back(lamp);
    // the dome's night colours, and a dark fog behind it
    settings.fog_colour = {0.05f, 0.05f, 0.1f};
    auto const saved_dome = environment.dome;
    // The dome takes its colours from the sun's direction, so this runs after that vector is set
    // and before the renderer reads the dome on the next line.
    environment.dome.update(environment.sun.direction());
    renderer->Update_Sky_Dome();
    frames(2);
    // The shared state is put back before the checks, so a failing check cannot leave a night sky
    // to later tests.
    environment.dome = saved_dome;
    environment.moon = saved_moon;
    environment.stars.stars = nullptr;
    environment.stars.latitude = saved_latitude;
    environment.sun.local_sidereal_time = saved_sidereal;
    // This is the same shadow colour that the sunlit wall test expects: the moon above the horizon
    // keeps shadows on although the sun is 30 degrees below it.
    EXPECT_EQ(renderer->shadow_colour, glm::vec4(0.25f, 0.3f, 0.35f, 1.f)) << "moonlight";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    expect_picture("legacy_night");
}

} // namespace
