// The renderer registry and the null renderer.
#include <stdexcept>

#include <gtest/gtest.h>

#include "gfx/null_renderer.h"
#include "gfx/renderer_registry.h"
#include "tests/support/log_capture.h"
#include "resources/material.h"

namespace {

// Checks lookup by name in the renderer registry and the visible contract of the null renderer:
// numbering, tangents, materials, refused operations and picks. The registry is reached through
// static functions and shared by the tests, whereas each null renderer test builds its own object,
// so numbering starts afresh there. Geometry calls are fed the triangle made here, whose texture u
// grows along +x and v along +y under a +z normal, which fixes the tangent the tests expect.
gfx::vertex_list triangle() {
    gfx::vertex_list vertices(3);
    vertices[1].position = {1.f, 0.f, 0.f};
    vertices[1].texture = {1.f, 0.f};
    vertices[2].position = {0.f, 1.f, 0.f};
    vertices[2].texture = {0.f, 1.f};
    for (auto &vertex : vertices) {
        vertex.normal = {0.f, 0.f, 1.f};
    }
    return vertices;
}

} // namespace

TEST(renderer_registry, makes_registered_renderers_and_reports_unknown_names) {
    // Created before the lookups, so that the message of the failed one is caught.
    test_support::log_capture log;
    auto renderer = renderer_registry::make_renderer("null");
    ASSERT_NE(renderer, nullptr);
    EXPECT_NE(dynamic_cast<null_renderer *>(renderer.get()), nullptr);
    EXPECT_FLOAT_EQ(renderer->Current_Fps(), 10.f);

    // An unknown name gives a null pointer and one log message instead of an exception, so a
    // caller has to test the result.
    EXPECT_EQ(renderer_registry::make_renderer("x"), nullptr);
    EXPECT_EQ(log.count("renderer \"x\" not found!"), 1u);
}

TEST(renderer_registry, later_registration_under_a_name_wins) {
    int made_by = 0;
    renderer_registry::add("twice", [&made_by] {
        made_by = 1;
        // The explicit base pointer fixes the lambda's deduced return type; a bare make_unique
        // would make it a pointer to null_renderer.
        return std::unique_ptr<gfx_renderer>(std::make_unique<null_renderer>());
    });
    renderer_registry::add("twice", [&made_by] {
        made_by = 2;
        return std::unique_ptr<gfx_renderer>(std::make_unique<null_renderer>());
    });
    EXPECT_NE(renderer_registry::make_renderer("twice"), nullptr);
    // Each factory writes its own number when it runs, so 2 means the second registration was the
    // last to run.
    EXPECT_EQ(made_by, 2);
}

TEST(renderer_registry, built_in_names_are_registered) {
    for (char const *name : {"null", "modern", "legacy"}) {
        // Only the presence of each name is checked. No renderer is made, so this needs no window.
        EXPECT_EQ(renderer_registry::instance().count(name), 1u) << name;
    }
}

TEST(null_renderer, banks_and_chunks_are_numbered_from_one) {
    null_renderer renderer;
    auto const first = renderer.Make_Geometry_Bank();
    // A bank reference carries 0 in the chunk place; its first chunk then becomes {1, 1}.
    EXPECT_EQ(first, (gfx::geometry_ref{1, 0}));
    auto const chunk = renderer.Add_Geometry(triangle(), first, 4);
    EXPECT_EQ(chunk, (gfx::geometry_ref{1, 1}));
    EXPECT_EQ(renderer.Make_Geometry_Bank(), (gfx::geometry_ref{2, 0}));
    // An empty vertex list yields {0, 0} and adds nothing, which is why the bank still holds one
    // chunk below.
    EXPECT_EQ(renderer.Add_Geometry({}, first, 4), (gfx::geometry_ref{0, 0}));
    EXPECT_EQ(renderer.banks().bank(first)->chunks.size(), 1u);
}

TEST(null_renderer, geometry_gets_tangents_except_indexed) {
    null_renderer renderer;
    auto const bank = renderer.Make_Geometry_Bank();
    auto const plain = renderer.Add_Geometry(triangle(), bank, 4);
    // The tangent follows u, hence +x. Its w of 1 is the handedness: normal (0,0,1) cross tangent
    // (1,0,0) is (0,1,0), the way v grows.
    EXPECT_EQ(renderer.Geometry_Vertices(plain)[0].tangent, glm::vec4(1.f, 0.f, 0.f, 1.f));

    auto const indexed = renderer.Add_Indexed_Geometry({0, 1, 2}, triangle(), bank, 4);
    // A w of 0 shows that no tangent was worked out for the indexed vertices.
    EXPECT_EQ(renderer.Geometry_Vertices(indexed)[0].tangent.w, 0.f);
    EXPECT_EQ(renderer.Geometry_Indices(indexed), (gfx::index_list{0, 1, 2}));

    // Extending appends: 3 + 3 gives 6 vertices, and the last, index 5, has its tangent too.
    EXPECT_TRUE(renderer.Extend_Geometry(triangle(), plain, 4));
    ASSERT_EQ(renderer.Geometry_Vertices(plain).size(), 6u);
    EXPECT_EQ(renderer.Geometry_Vertices(plain)[5].tangent.w, 1.f);
    // Three vertices written from offset 3 replace indices 3 to 5, so the size stays 6.
    EXPECT_TRUE(renderer.Overwrite_Geometry(triangle(), plain, 4, 3));
    EXPECT_EQ(renderer.Geometry_Vertices(plain).size(), 6u);
    // Bank 1 has no chunk 9; the call reports that by returning false.
    EXPECT_FALSE(renderer.Overwrite_Geometry(triangle(), {1, 9}, 4, 0));
}

TEST(null_renderer, every_material_lookup_appends_a_named_material) {
    null_renderer renderer;
    EXPECT_EQ(renderer.Lookup_Material("a", true), 1);
    // The same name gets a new number, so two lookups leave materials 1 and 2. The numbers 0 and 3
    // just outside that range throw.
    EXPECT_EQ(renderer.Lookup_Material("a", false), 2);
    EXPECT_EQ(renderer.Material_Data(2).name, "a");
    EXPECT_THROW(renderer.Material_Data(0), std::out_of_range);
    EXPECT_THROW(renderer.Material_Data(3), std::out_of_range);
}

TEST(null_renderer, texture_and_program_operations_are_not_implemented) {
    null_renderer renderer;
    // ADD_FAILURE records a miss when the operation returns normally. An exception of another type
    // passes through this handler and fails the test.
    auto const expect_not_impl = [](auto &&operation) {
        try {
            operation();
            ADD_FAILURE() << "no exception";
        } catch (std::runtime_error const &error) {
            EXPECT_STREQ(error.what(), "not impl");
        }
    };
    expect_not_impl([&] { renderer.Lookup_Texture("a", true, 0); });
    expect_not_impl([&] { renderer.Texture_Data(1); });
    // The cast selects the const overload, which has to throw as well.
    expect_not_impl([&] { static_cast<null_renderer const &>(renderer).Texture_Data(1); });
    expect_not_impl([&] { renderer.Lookup_Material_Program("default"); });
}

TEST(null_renderer, queued_picks_are_never_called) {
    null_renderer renderer;
    bool called = false;
    renderer.Queue_Control_Pick([&called](TSubModel const *, glm::vec2) { called = true; });
    renderer.Queue_Node_Pick([&called](scene::basic_node *) { called = true; });
    // Ticking and resolving both kinds of pick would be the moments to run the callbacks; neither
    // may fire.
    renderer.Tick(1.0);
    renderer.Resolve_Control_Pick();
    renderer.Resolve_Node_Pick();
    EXPECT_FALSE(called);
    EXPECT_EQ(renderer.Last_Picked_Control(), nullptr);
    EXPECT_EQ(renderer.Resolve_Pointer_Position(), glm::dvec3(0.0));
    EXPECT_TRUE(renderer.Timing_Text().empty());
    // Comparing addresses shows that both calls return a reference to the same string.
    EXPECT_EQ(&renderer.Timing_Text(), &renderer.Statistics_Text());
}
