// The legacy translucent half on a 2.1 compatibility window: cells far to near, wires and lines, the cab, and the
// vehicles' dynamic lights.
#include <algorithm>
#include <array>
#include <tuple>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "cab/driver_cab.h"
#include "core/settings.h"
#include "gfx/legacy/legacy_gl_state.h"
#include "gfx/legacy/opengl_renderer.h"
#include "gl_gfx_support.h"
#include "legacy_gl_support.h"
#include "physics/vehicle_physics.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "scene/headlights.h"
#include "scene/shape_node.h"
#include "scene/track.h"
#include "scene/traction.h"
#include "scene/world_region.h"
#include "scene_builders.h"
#include "vehicle/dynamic_object.h"

namespace {

using legacy_test::expect_colour;
using legacy_test::side;
using mode = opengl_renderer::rendermode;

// Starts at -1 in every channel, a value no test expects, so a query that writes nothing cannot
// pass for a real colour.
glm::vec4 current_colour() {
    glm::vec4 colour(-1.f);
    glGetFloatv(GL_CURRENT_COLOR, &colour[0]);
    return colour;
}

float line_width() {
    GLfloat width = 0.f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    return width;
}

// Fixture that fills the renderer's inputs by hand. Cells, models, vehicles and the cab belong to
// the fixture, while the renderer, the vehicles and the simulation globals hold plain pointers to
// them, so those objects have to outlive each draw.
class legacy_translucent : public legacy_test::renderer_test {
protected:
    void SetUp() override {
        renderer_test::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be checked here before the renderer is used.
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(start());
        // Both files have to exist before the lookup below. The texture makes a square cover about
        // half of what lies behind it, which is where the 0.5 and 0.25 in the blending test come
        // from.
        tree->write_texture_file("half.tga", legacy_test::white_tga(4, 128, 128));
        tree->write_texture_file("half.mat", "texture1: half\n");
        half = renderer->Lookup_Material("half", true);
        bank = renderer->Make_Geometry_Bank();
    }
    void TearDown() override {
        // The globals outlive a test, so they are reset first. player_cab points into the cab
        // destroyed just after, the cab is bound to a vehicle, and vehicles point at models, hence
        // the order cab, vehicles, models.
        simulation::player_cab = nullptr;
        free_fly = false;
        cab.reset();
        vehicles.clear();
        models.clear();
        renderer_test::TearDown();
    }
    // A translucent square of the colour at the point, in a cell of its own there.
    scene::section_cell &cell_with(glm::dvec3 const &point, float size, glm::vec4 const &colour) {
        // Held through unique_ptr so that the returned reference stays valid when a later call
        // makes the vector grow.
        auto &cell = *cells.emplace_back(std::make_unique<scene::section_cell>());
        cell.centre = point;
        auto shape = gfx_test::quad(point, size, colour, half, true);
        gfx::vertex_list vertices;
        for (auto const &vertex : shape.vertices) {
            gfx::mesh_vertex converted;
            // Geometry is stored relative to the cell centre: a vertex at z -10 in a cell centred
            // at z -10 is kept at z 0. The subtraction runs in double precision before narrowing
            // to float.
            converted.position = glm::vec3(vertex.position - cell.centre);
            converted.normal = vertex.normal;
            converted.texture = vertex.texture;
            vertices.push_back(converted);
        }
        shape.geometry = renderer->Add_Geometry(vertices, bank, GL_TRIANGLES);
        cell.shapes_translucent.push_back(std::move(shape));
        return cell;
    }
    // The region pass's list: nearest first.
    void list(std::vector<scene::section_cell *> const &nearest_first) {
        renderer->cells.clear();
        double distance = 0.0;
        for (auto *cell : nearest_first) {
            // The distances are just ranks, 1, 2, 3 and so on in the order given. They do not
            // follow the cells' real positions, so the caller has to pass the cells in the right
            // order.
            renderer->cells.emplace_back(distance += 1.0, cell);
        }
    }
    // The model has a single node, so in the tests below one drawn model adds one to the submodel
    // counter and the counter reads as a number of vehicles.
    TModel3d *make_model() {
        auto &model = *models.emplace_back(std::make_unique<TModel3d>());
        model.flags = 0x30303030;
        auto *node = new TSubModel();
        node->type = submodel_kind::mesh;
        node->flags = 0x30303030 | submodel_flags::node_by_node;
        node->geometry = quad(bank, 0.f, 0.f, 0.5f);
        model.root = node;
        return &model;
    }
    TDynamicObject &add_vehicle() {
        auto &vehicle = *vehicles.emplace_back(std::make_unique<TDynamicObject>());
        vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "car", 1);
        vehicle.ModelMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        vehicle.ReplaceableSkins.RenderFlags = 0x30300030;
        // Three metres in front of a camera at the origin looking along -z, the view these tests
        // use.
        vehicle.Position = {0.0, 0.0, -3.0};
        return vehicle;
    }

    material_ref half = 0;
    gfx::geometry_ref bank;
    std::vector<std::unique_ptr<scene::section_cell>> cells;
    std::vector<std::unique_ptr<TModel3d>> models;
    std::vector<std::unique_ptr<TDynamicObject>> vehicles;
    std::unique_ptr<TDriverCab> cab;
};

TEST_F(legacy_translucent, cells_are_drawn_from_the_farthest_to_the_nearest) {
    glm::vec4 const red{1.f, 0.f, 0.f, 1.f};
    glm::vec4 const blue{0.f, 0.f, 1.f, 1.f};
    for (auto const &[far_colour, near_colour, expected] :
         {std::tuple{red, blue, glm::vec3(0.25f, 0.f, 0.5f)}, std::tuple{blue, red, glm::vec3(0.5f, 0.f, 0.25f)}}) {
        cells.clear();
        auto &far_cell = cell_with({0.0, 0.0, -10.0}, 4.f, far_colour);
        auto &near_cell = cell_with({0.0, 0.0, -3.0}, 1.5f, near_colour);
        pass(mode::color, {0.0, 0.0, 0.0});
        probe_lighting();
        renderer->Setup_Drawing(true);
        // Handed over nearest first, so the renderer has to walk the list backwards to blend
        // correctly.
        list({&near_cell, &far_cell});
        renderer->Render_Alpha_Cells();
        expect_colour(pixel(side / 2, side / 2), expected);
        EXPECT_EQ(renderer->current_pass.counters.shapes, 2U);
    }
    // An empty list must leave the picture black and lighting still enabled for whatever is drawn
    // next.
    list({});
    pass(mode::color, {0.0, 0.0, 0.0});
    renderer->Render_Alpha_Cells();
    expect_colour(pixel(side / 2, side / 2), glm::vec3(0.f));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST_F(legacy_translucent, wires_and_lines_fade_with_distance_and_hidden_wires_draw_nothing) {
    TTraction wire(scene::node_header{});
    wire.location = {0.0, 0.0, -50.0};
    wire.bounding_radius = 20.f;
    wire.Thickness = 2.f;
    pass(mode::color, {0.0, 0.0, 0.0});
    renderer->Render_Traction(wire);
    EXPECT_EQ(renderer->current_pass.counters.traction, 0U) << "no geometry";
    // A plain square is enough here, because the checks read counters and GL state and not the
    // shape on screen.
    wire.Geometry = quad(bank, 0.f, 0.f, 0.1f);
    // A width other than the expected 1 is set beforehand, so the check below proves that drawing
    // the wire sets the width itself.
    glLineWidth(5.f);
    renderer->Render_Traction(wire);
    EXPECT_EQ(renderer->current_pass.counters.traction, 1U);
    EXPECT_FLOAT_EQ(current_colour().a, 1.f) << "2 x 20 / (50 - 10)";
    EXPECT_FLOAT_EQ(line_width(), 1.f);
    // Each reason for not drawing is tried alone: the damage flag is cleared again before
    // visibility is turned off. The counter staying at 1 covers both calls.
    wire.DamageFlags = TTraction::damage_not_drawn;
    renderer->Render_Traction(wire);
    wire.DamageFlags = 0;
    wire.visible = false;
    renderer->Render_Traction(wire);
    EXPECT_EQ(renderer->current_pass.counters.traction, 1U);

    scene::lines_node lines;
    lines.centre = {0.0, 0.0, -20.0};
    lines.radius = 2.f;
    lines.line_width = 1.f;
    // The squared distance is 400, far below this limit, so the range cannot hide the lines.
    lines.range_max_squared = 1e12;
    lines.diffuse = {1.f, 0.5f, 1.f, 1.f};
    lines.geometry = quad(bank, 0.f, 0.f, 0.1f);
    renderer->sun.ambient = {0.5f, 1.f, 0.25f, 1.f};
    legacy_gl::forget_colour();
    renderer->Render_Lines(lines);
    EXPECT_EQ(renderer->current_pass.counters.lines, 1U);
    auto const colour = current_colour();
    // Each channel is the line's diffuse times the sun's ambient: 1 x 0.5, 0.5 x 1 and 1 x 0.25.
    // Green and red agree by different routes, and blue shows that the ambient is applied per
    // channel.
    EXPECT_FLOAT_EQ(colour.r, 0.5f);
    EXPECT_FLOAT_EQ(colour.g, 0.5f);
    EXPECT_FLOAT_EQ(colour.b, 0.25f);
    EXPECT_NEAR(colour.a, 10.f / 19.f, 1e-6f);
    EXPECT_FLOAT_EQ(line_width(), 1.f);
}

TEST_F(legacy_translucent, the_cab_is_drawn_only_when_it_is_its_own_model) {
    auto &vehicle = add_vehicle();
    auto *body = make_model();
    auto *interior = make_model();
    auto *cab_model = make_model();
    vehicle.Model = body;
    vehicle.InteriorModel = interior;
    vehicle.CabViewActive = true;
    pass(mode::color, {0.0, 0.0, 0.0});
    EXPECT_FALSE(renderer->Render_Cab(nullptr, 0.f, false));
    struct row {
        TModel3d *cab;
        bool view, fly, result;
    };
    // The first two rows have a proper cab model but are refused by free fly or by the cab view
    // being off. The next two reuse the interior or the body as the cab. With no cab model at all
    // the call reports true, yet still draws nothing.
    for (auto const &[cab_in, view, fly, result] : {row{cab_model, true, true, false}, row{cab_model, false, false, false},
                                                    row{interior, true, false, false}, row{body, true, false, false},
                                                    row{nullptr, true, false, true}}) {
        vehicle.CabModel = cab_in;
        vehicle.CabViewActive = view;
        free_fly = fly;
        // Cleared for each row so that the zero below belongs to this call alone.
        renderer->current_pass.counters = {};
        EXPECT_EQ(renderer->Render_Cab(&vehicle, 0.f, false), result);
        EXPECT_EQ(renderer->current_pass.counters.submodels, 0U);
    }
    free_fly = false;
    vehicle.CabModel = cab_model;
    vehicle.CabViewActive = true;
    pass(mode::pickcontrols, {0.0, 0.0, 0.0});
    renderer->picked_controls.clear();
    EXPECT_TRUE(renderer->Render_Cab(&vehicle, 0.f, true));
    EXPECT_EQ(renderer->picked_controls.size(), 1U) << "picking walks the opaque cab";
}

// The light-model ambient at each draw.
struct ambient_recorder {
    // The members are static because a GL entry point is a plain function pointer that carries no
    // object. The list therefore survives between uses and is cleared before recording.
    static inline std::vector<glm::vec4> seen;
    static inline decltype(glad_glDrawArrays) real = nullptr;
    static void draw(GLenum mode_value, GLint first, GLsizei count) {
        glm::vec4 ambient(0.f);
        glGetFloatv(GL_LIGHT_MODEL_AMBIENT, &ambient[0]);
        seen.push_back(ambient);
        // Forwards through the saved pointer. Calling glDrawArrays by name would go through the
        // replaced pointer and back into this function without end.
        real(mode_value, first, count);
    }
};

TEST_F(legacy_translucent, the_cab_light_brightens_the_ambient_for_the_cab_alone) {
    auto &vehicle = add_vehicle();
    vehicle.CabModel = make_model();
    vehicle.CabViewActive = true;
    vehicle.CabLightColor = {1.f, 0.5f, 0.f};
    global_settings().light_level = 0.25;
    pass(mode::color, {0.0, 0.0, 0.0});
    // The renderer's copy and the GL state are given the same value, since the last check compares
    // the two after the cab is drawn.
    renderer->light_model_ambient = {0.1f, 0.1f, 0.1f, 1.f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &renderer->light_model_ambient[0]);
    ambient_recorder::seen.clear();
    // Has to be saved before the replacement below, or the recorder would end up calling itself.
    ambient_recorder::real = glad_glDrawArrays;
    {
        gfx_test::replaced<glad_glDrawArrays> const recording(&ambient_recorder::draw);
        global_settings().usevbo = true;
        ASSERT_TRUE(renderer->Render_Cab(&vehicle, 0.5f, false));
    }
    // Guards the front() below, which is undefined on an empty vector. A size of one also shows
    // that the one-node cab was drawn through glDrawArrays.
    ASSERT_EQ(ambient_recorder::seen.size(), 1U);
    // 0.5 x colour x (1.25 - 0.25) + 0.1
    auto const during = ambient_recorder::seen.front();
    // Red is 0.5 x 1 + 0.1 = 0.6, green 0.5 x 0.5 + 0.1 = 0.35, and blue has no cab light, so it
    // keeps the base 0.1.
    EXPECT_FLOAT_EQ(during.r, 0.6f);
    EXPECT_FLOAT_EQ(during.g, 0.35f);
    EXPECT_FLOAT_EQ(during.b, 0.1f);
    glm::vec4 after(0.f);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, &after[0]);
    EXPECT_EQ(after, renderer->light_model_ambient);
}

class legacy_lights : public legacy_translucent {
protected:
    // With the camera at the origin looking along -z, a lamp at z -50 is 50 m away. Intensity 0
    // makes an unlit lamp.
    simulation::headlight_entry light_at(double z, float intensity, TDynamicObject *owner = nullptr) {
        simulation::headlight_entry entry;
        entry.position = {0.0, 0.0, z};
        entry.colour = {1.f, 0.9f, 0.8f};
        entry.intensity = intensity;
        entry.lamp_count = 2;
        entry.owner = owner;
        return entry;
    }
    // The distances of the enabled slots, in slot order.
    std::vector<float> lit() const {
        std::vector<float> distances;
        for (auto const &light : renderer->lights) {
            if (glIsEnabled(static_cast<GLenum>(light.id))) {
                glm::vec4 position(0.f);
                glGetLightfv(static_cast<GLenum>(light.id), GL_POSITION, &position[0]);
                // GL returns light positions in eye space, where points ahead have negative z, so
                // the sign is turned to get a distance.
                distances.push_back(-position.z);
            }
        }
        return distances;
    }
};

TEST_F(legacy_lights, the_nearest_lit_lamps_take_the_slots) {
    ASSERT_EQ(renderer->lights.size(), 7U);
    pass(mode::color, {0.0, 0.0, 0.0});
    renderer->Update_Lights({light_at(-1000.5, 1.f)});
    EXPECT_TRUE(lit().empty()) << "beyond 1000 m";
    std::vector<simulation::headlight_entry> ten;
    // Filled farthest first, from 100 m down to 10 m. Taking the first seven unsorted would light
    // 100 to 40 m, whereas the expected slots hold 10 to 70 m and the three farthest lamps are
    // left out.
    for (int i = 10; i >= 1; --i) {
        ten.push_back(light_at(-10.0 * i, 1.f));
    }
    renderer->Update_Lights(ten);
    EXPECT_EQ(lit(), (std::vector<float>{10.f, 20.f, 30.f, 40.f, 50.f, 60.f, 70.f}));
    EXPECT_EQ(ten.front().position.z, -100.0) << "the list keeps its order";
    // a dark wagon nearer than a lit locomotive leaves it the first slot
    renderer->Update_Lights({light_at(-10.0, 0.f), light_at(-50.0, 1.f)});
    EXPECT_EQ(lit(), std::vector<float>{50.f});
}

// The h column is the daylight taken off each colour: the level 0.2, halved to 0.1 when the
// owner's shade is 0.5. The 1.25 factor on attenuation applies only to an owner whose headlights
// are not dimmed, so the lamp without an owner keeps 0.25 / 2 = 0.125.
TEST_F(legacy_lights, slot_colours_subtract_the_daylight_and_attenuate_by_lamps) {
    global_settings().light_level = 0.2;
    auto &owner = add_vehicle();
    pass(mode::color, {0.0, 0.0, 0.0});
    struct row {
        TDynamicObject *owner;
        float shade;
        bool dimmed;
        float h, attenuation;
    };
    for (auto const &r : {row{nullptr, 0.f, false, 0.2f, 0.125f}, row{&owner, 0.5f, false, 0.1f, 0.15625f},
                          row{&owner, 0.f, true, 0.2f, 0.125f}}) {
        // These settings have no bearing on the first row, whose lamp is passed without an owner.
        owner.AmbientFactor = r.shade;
        owner.HeadlightsDimmed = r.dimmed;
        renderer->Update_Lights({light_at(-5.0, 0.5f, r.owner)});
        auto const name = static_cast<GLenum>(renderer->lights.front().id);
        glm::vec4 ambient(0.f);
        glm::vec4 diffuse(0.f);
        glGetLightfv(name, GL_AMBIENT, &ambient[0]);
        glGetLightfv(name, GL_DIFFUSE, &diffuse[0]);
        // The ambient part uses the full lamp colour, 1 - 0.2 = 0.8 in the first row, while the
        // diffuse part is scaled by the intensity 0.5 first, 0.5 - 0.2 = 0.3, and may not fall
        // below zero.
        EXPECT_FLOAT_EQ(ambient.r, 1.f - r.h);
        EXPECT_FLOAT_EQ(ambient.b, 0.8f - r.h);
        EXPECT_FLOAT_EQ(diffuse.r, std::max(0.5f - r.h, 0.f));
        EXPECT_FLOAT_EQ(diffuse.b, std::max(0.4f - r.h, 0.f));
        GLfloat attenuation = 0.f;
        glGetLightfv(name, GL_QUADRATIC_ATTENUATION, &attenuation);
        EXPECT_FLOAT_EQ(attenuation, r.attenuation) << "0.25 / 2 lamps, x 1.25 undimmed";
    }
}

} // namespace

namespace {

class legacy_consist : public legacy_translucent {
protected:
    // Couples the vehicle's end to the other's end both ways.
    static void couple(TDynamicObject &a, int a_end, TDynamicObject &b, int b_end) {
        // Both sides are written so that a walk can start from either vehicle. For couple(middle,
        // 0, front, 1), the middle's end 0 names the front's end 1, and the front's end 1 names
        // the middle's end 0.
        a.Physics->Couplers[a_end].CouplingBits = 1;
        a.Physics->Neighbours[a_end].Vehicle = &b;
        a.Physics->Neighbours[a_end].VehicleEnd = b_end;
        b.Physics->Couplers[b_end].CouplingBits = 1;
        b.Physics->Neighbours[b_end].Vehicle = &a;
        b.Physics->Neighbours[b_end].VehicleEnd = a_end;
    }
    TDynamicObject &vehicle_with_body() {
        auto &vehicle = add_vehicle();
        vehicle.Model = make_model();
        return vehicle;
    }
    void board(TDynamicObject &vehicle) {
        cab = std::make_unique<TDriverCab>();
        cab->BindVehicle(&vehicle);
        // The global is only a borrowed pointer to the fixture's cab, so it has to be set again
        // whenever the cab is replaced, and cleared before the cab goes.
        simulation::player_cab = cab.get();
    }
    std::uint32_t redraws() {
        // Each count starts from a new pass. Without it the submodels of an earlier walk would be
        // added in.
        pass(mode::color, {0.0, 0.0, 0.0});
        EXPECT_TRUE(renderer->Render_Player_Consist(false));
        return renderer->current_pass.counters.submodels;
    }
};

TEST_F(legacy_consist, the_player_consist_is_redrawn_once_each_along_every_coupling) {
    auto &front = vehicle_with_body();
    auto &middle = vehicle_with_body();
    auto &rear = vehicle_with_body();
    // The player sits in the middle, so reaching all three vehicles takes a walk in both
    // directions.
    couple(middle, 0, front, 1);
    couple(middle, 1, rear, 0);
    board(middle);
    EXPECT_FALSE(renderer->Render_Player_Consist(true));
    EXPECT_EQ(redraws(), 3U);
    // a ring of two: the walk ends at a vehicle already listed
    vehicles.clear();
    auto &a = vehicle_with_body();
    auto &b = vehicle_with_body();
    // Both ends of one vehicle lead to the other. Without a check for vehicles already listed, the
    // walk would count one twice or never finish.
    couple(a, 0, b, 1);
    couple(a, 1, b, 0);
    board(a);
    EXPECT_EQ(redraws(), 2U);
    simulation::player_cab = nullptr;
    pass(mode::color, {0.0, 0.0, 0.0});
    EXPECT_FALSE(renderer->Render_Player_Consist(false)) << "no player vehicle";
}

} // namespace

namespace {

class legacy_alpha_vehicles : public legacy_translucent {
protected:
    // A vehicle with a translucent body on the track, drawn (opaque) this frame.
    TDynamicObject &on_track(TTrack &track) {
        auto &vehicle = add_vehicle();
        auto *body = make_model();
        body->flags = 0x20202020;
        body->root->flags = 0x20202020 | submodel_flags::node_by_node;
        vehicle.Model = body;
        track.VehicleList.push_back(&vehicle);
        // The translucent pass looks for the vehicle in this set. The last steps of the test below
        // erase the entry and the vehicle is then skipped.
        renderer->drawn_vehicles.insert(&vehicle);
        return vehicle;
    }
    std::uint32_t cells_walk() {
        pass(mode::color, {0.0, 0.0, 0.0});
        renderer->Render_Alpha_Cells();
        return renderer->current_pass.counters.submodels;
    }
};

TEST_F(legacy_alpha_vehicles, the_players_vehicle_waits_for_its_cab_outside_free_fly) {
    TTrack track(scene::node_header{});
    auto &cell = *cells.emplace_back(std::make_unique<scene::section_cell>());
    cell.tracks.push_back(&track);
    auto &player = on_track(track);
    // The second vehicle is not the player's, so it is counted in every walk and accounts for the
    // 1 that remains when the player's is held back.
    on_track(track);
    list({&cell});
    EXPECT_EQ(cells_walk(), 2U) << "no player cab: every vehicle in its cell";
    cab = std::make_unique<TDriverCab>();
    cab->BindVehicle(&player);
    simulation::player_cab = cab.get();
    EXPECT_EQ(cells_walk(), 1U) << "the player's own vehicle left for after the cab";
    EXPECT_TRUE(renderer->Render_Alpha_Vehicle(&player));
    // No new pass was started, so this is the 1 from the cell walk plus the player's vehicle drawn
    // on its own.
    EXPECT_EQ(renderer->current_pass.counters.submodels, 2U);
    free_fly = true;
    EXPECT_EQ(cells_walk(), 2U) << "in free fly in its cell";
    // Free fly is still on, so only the missing entry can keep the player's vehicle out of the
    // next walk.
    renderer->drawn_vehicles.erase(&player);
    EXPECT_EQ(cells_walk(), 1U) << "not drawn opaque this frame: no windows without a body";
    EXPECT_FALSE(renderer->Render_Alpha_Vehicle(nullptr));
}

} // namespace
