// The legacy renderer's GL tests: a 2.1 compatibility window, a started renderer, the pass fixture and probe lighting.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <glad/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gfx/legacy/opengl_renderer.h"
#include "gfx/transform_stacks.h"
#include "gl_gfx_support.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "tests/support/gl_window.h"

namespace legacy_test {

constexpr int side = 64;
constexpr std::uint32_t opaque_all = 0x10101010 | submodel_flags::node_by_node;

// An uncompressed 32-bit TGA of the side, white, with the alpha bytes of its left and right halves.
inline std::string white_tga(int size, std::uint8_t left_alpha = 255, std::uint8_t right_alpha = 255) {
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = static_cast<char>(size);
    file[14] = static_cast<char>(size);
    file[16] = 32;
    file[17] = 8;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            file += std::string(3, '\xff');
            file += static_cast<char>(column < size / 2 ? left_alpha : right_alpha);
        }
    }
    return file;
}

// A white 4 x 4 texture, and a material on it with no "shader:" line.
inline void write_plain_material(gfx_test::shader_tree const &tree, std::string const &name) {
    tree.write_texture_file("white4.tga", white_tga(4));
    tree.write_texture_file(name + ".mat", "texture1: white4\n");
}

class renderer_test : public test_support::gl_test {
protected:
    void SetUp() override {
        auto const size = window_side();
        open_window({.compatibility = true, .major = 2, .minor = 1, .width = size, .height = size});
        if (HasFatalFailure()) {
            return;
        }
        auto &settings = global_settings();
        settings.gfxrenderer = "legacy";
        settings.legacy_renderer = true;
        settings.multisampling = 0;
        settings.width = settings.height = size;
        settings.framebuffer_width = settings.framebuffer_height = size;
        settings.fog_end = 0.f;
        tree = std::make_unique<gfx_test::shader_tree>();
        write_plain_material(*tree, "plain");
    }
    void TearDown() override {
        if (renderer != nullptr) {
            global_renderer().reset();
            renderer = nullptr;
        }
        tree.reset();
        gl_test::TearDown();
    }
    // A fixture that makes pictures to look at asks for a larger window.
    virtual int window_side() const { return side; }
    // The renderer the settings ask for, started on the window.
    bool start() {
        global_renderer() = std::make_unique<opengl_renderer>();
        renderer = static_cast<opengl_renderer *>(global_renderer().get());
        return renderer->Startup(window->get());
    }
    // As the pass set-up fills the record, then the state every pass starts from.
    void pass(opengl_renderer::rendermode mode, glm::dvec3 const &camera = {0.0, 0.0, 5.0},
              glm::mat4 const &rotation = glm::mat4(1.f), float range = 1000.f) {
        auto &record = renderer->current_pass;
        record.draw_mode = mode;
        record.camera = record.viewer = camera;
        record.projection = glm::perspective(glm::radians(90.f), 1.f, 0.1f, 2000.f);
        record.modelview = rotation;
        record.volume.build(record.projection, record.modelview);
        record.draw_range = range;
        record.counters = {};
        glViewport(0, 0, side, side);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer->Setup_Matrices();
        renderer->Setup_Drawing(false);
        renderer->Setup_Units(true, false, false);
    }
    // Light-model and sun ambient 0, sun diffuse (1, 1, 1) along +z, fog off.
    void probe_lighting() {
        renderer->light_model_ambient = {0.f, 0.f, 0.f, 1.f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &renderer->light_model_ambient[0]);
        auto &sun = renderer->sun;
        sun.ambient = {0.f, 0.f, 0.f, 1.f};
        sun.diffuse = {1.f, 1.f, 1.f, 1.f};
        sun.specular = {0.f, 0.f, 0.f, 0.f};
        sun.position = {0.f, 0.f, 1.f};
        sun.directional = true;
        sun.apply_colours();
        sun.apply_position();
        glDisable(GL_FOG);
    }
    // A quad of side 2 facing +z, at z 0 around (x, y), in a bank of the renderer.
    gfx::geometry_ref quad(gfx::geometry_ref bank, float x = 0.f, float y = 0.f, float half = 1.f) {
        gfx::vertex_list vertices(4);
        glm::vec2 const corners[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            auto &vertex = vertices[static_cast<std::size_t>(i)];
            vertex.position = {x + corners[i].x * half, y + corners[i].y * half, 0.f};
            vertex.normal = {0.f, 0.f, 1.f};
            vertex.texture = (corners[i] + 1.f) * 0.5f;
        }
        return renderer->Add_Geometry(vertices, bank, GL_TRIANGLE_STRIP);
    }
    glm::vec4 pixel(int x, int y) const {
        glm::vec4 value(-1.f);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, &value[0]);
        return value;
    }
    std::array<std::uint8_t, 4> bytes(int x, int y) const {
        std::array<std::uint8_t, 4> value{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, value.data());
        return value;
    }

    std::unique_ptr<gfx_test::shader_tree> tree;
    opengl_renderer *renderer = nullptr;
};

inline void expect_colour(glm::vec4 const &actual, glm::vec3 const &expected, char const *what = "") {
    constexpr float tolerance = 2.f / 255.f;
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
}

} // namespace legacy_test
