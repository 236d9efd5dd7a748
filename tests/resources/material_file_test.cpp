// Reading and binding material texts: blocks and priorities, value forms, binding keys and validation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/logs.h"
#include "core/parser.h"
#include "core/settings.h"
#include "material_test_renderer.h"
#include "resources/material.h"

namespace {

using material_testing::material_test_renderer;
using material_testing::solid_tga;

constexpr char marker[] = "-- material test --";

// The material messages logged since the marker, without their "bad material: " + name + ": " head.
std::vector<std::string> material_messages() {
    auto const lines = log_recent_lines();
    auto const start = std::find(lines.rbegin(), lines.rend(), marker).base();
    std::vector<std::string> messages;
    for (auto line = start; line != lines.end(); ++line) {
        if (line->starts_with("bad material: : ")) {
            messages.push_back(line->substr(16));
        }
    }
    return messages;
}

class material_file : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings() = sim_settings{};
        global_settings().debuglog = 0;
        scratch.write("textures/a.tga", solid_tga(4, 4, 24));
        scratch.write("textures/b.tga", solid_tga(4, 4, 24));
        scratch.write("textures/c.tga", solid_tga(4, 4, 24));
        scratch.write("textures/broken.tga", "not a picture");
        lit->texture_declarations["diffuse"] = {0, 0x8C42};
        lit->texture_declarations["normalmap"] = {1, 0x1907}; // GL_RGB
        lit->param_declarations["colour"] = {1, 0, 4, gl::param_default::required};
        lit->param_declarations["tint"] = {2, 1, 2, gl::param_default::one};
        lit->param_declarations["light"] = {0, 0, 4, gl::param_default::diffuse};
        renderer.programs["lit"] = lit;
        write_log(marker);
    }

    opengl_material read(std::string const &text) {
        cParser input(text, cParser::source_kind::text);
        opengl_material material(&renderer);
        material.deserialize(input, true);
        material.finalize(true);
        return material;
    }

    std::string slot_name(opengl_material const &material, int slot) {
        auto const texture = material.textures[static_cast<std::size_t>(slot)];
        return texture == 0 ? "" : renderer.Texture_Data(texture).name;
    }

    test_support::scratch_directory scratch;
    test_support::working_directory cwd{scratch.path()};
    material_test_renderer renderer;
    std::shared_ptr<gl::program> lit = std::make_shared<gl::program>();
};

struct material_case {
    char const *title;
    char const *text;
    char const *season;
    char const *weather;
    char const *gfxrenderer;
    std::array<char const *, 3> slots; // texture names of slots 1..3, "" = empty
    bool good;
    std::vector<std::string> messages;
    std::function<void(opengl_material const &)> check = {};
};

TEST_F(material_file, table_of_texts) {
    constexpr char layered[] = "texture1: a\nwinter: {\n texture1: b\n}\nrain: {\n texture1: c\n}\n";
    constexpr char skipped_block[] = "summer: {\n param1: 1 2 3 4\n size: 5 6\n texture2: [ b b ]\n}\ntexture1: a\n";
    auto const both_flags = [](opengl_material const &material) {
        EXPECT_TRUE(material.update_on_season_change);
        EXPECT_TRUE(material.update_on_weather_change);
    };
    auto const nan_param = [](opengl_material const &material) { EXPECT_TRUE(std::isnan(material.params[0].x)); };
    material_case const cases[] = {
        {"rain in winter", layered, "winter:", "rain:", "legacy", {"textures/c", "", ""}, true, {}, both_flags},
        {"dry winter", layered, "winter:", "clear:", "legacy", {"textures/b", "", ""}, true, {}, both_flags},
        {"dry summer", layered, "summer:", "clear:", "legacy", {"textures/a", "", ""}, true, {}, both_flags},
        {"first opacity, last shadow rank",
         "opacity: 0.25\nopacity: 0.75\nshadow_rank: 1\nshadow_rank: 3\n", "", "clear:", "legacy", {"", "", ""}, true,
         {}, [](opengl_material const &material) {
             EXPECT_EQ(material.opacity, 0.25f);
             EXPECT_EQ(material.shadow_rank, 3);
             EXPECT_EQ(material.min_alpha(), 0.25f);
         }},
        {"shader of another season", "summer: {\n shader: fancy\n}\n", "winter:", "clear:", "default", {"", "", ""},
         true, {}, [this](opengl_material const &material) {
             EXPECT_EQ(material.shader, renderer.programs["default_0"]);
             EXPECT_EQ(std::count(renderer.program_requests.begin(), renderer.program_requests.end(), "fancy"), 0);
             EXPECT_TRUE(material.update_on_season_change);
             EXPECT_FALSE(material.update_on_weather_change);
         }},
        {"depth func", "depth_func: LEqual\n", "", "clear:", "legacy", {"", "", ""}, true, {},
         [](opengl_material const &material) { EXPECT_EQ(material.depth_func, 515u); }},
        {"depth func with a trailing blank", "depth_func: LEqual \n", "", "clear:", "legacy", {"", "", ""}, true,
         {"illegal depth func value: lequal "},
         [](opengl_material const &material) { EXPECT_FALSE(material.depth_func); }},
        {"depth mask", "depth_mask: off\ndepth_mask: maybe\n", "", "clear:", "legacy", {"", "", ""}, true, {},
         [](opengl_material const &material) { EXPECT_EQ(material.depth_mask, false); }},
        {"bad depth mask", "depth_mask: maybe\n", "", "clear:", "legacy", {"", "", ""}, true,
         {"illegal depth mask value: maybe"}},
        {"slot 9", "texture9: a\n", "", "clear:", "legacy", {"", "", ""}, false, {"invalid texture binding: 8"}},
        {"slot 0", "texture0: a\n", "", "clear:", "legacy", {"", "", ""}, false,
         {"invalid texture binding: 18446744073709551615"}},
        {"named x", "texture_x: a\n", "", "clear:", "default", {"", "", ""}, false, {"unknown texture binding: x"}},
        {"named x, legacy", "texture_x: a\n", "", "clear:", "legacy", {"", "", ""}, true, {}},
        {"too short a name", "texture_: a\n", "", "clear:", "legacy", {"", "", ""}, false,
         {"unrecognized texture binding: _:"}},
        {"neither name nor number", "texturex: a\nparamx: 1\n", "", "clear:", "default", {"", "", ""}, false,
         {"unrecognized texture binding: x:", "unrecognized param binding: x:"}},
        {"named slot wins over the number", "texture_diffuse: b\ntexture1: a\n", "", "clear:", "legacy",
         {"textures/b", "", ""}, true, {}},
        {"three slots, no shader", "texture1: a\ntexture2: b\ntexture3: c\n", "", "clear:", "default",
         {"textures/a", "textures/b", "textures/c"}, false, {},
         [this](opengl_material const &material) {
             EXPECT_FALSE(material.shader);
             EXPECT_TRUE(renderer.program_requests.empty());
         }},
        {"rank truncates up", "shadow_rank: 2.9\n", "", "clear:", "legacy", {"", "", ""}, true, {},
         [](opengl_material const &material) { EXPECT_EQ(material.shadow_rank, 2); }},
        {"rank truncates down", "shadow_rank: -2.9\n", "", "clear:", "legacy", {"", "", ""}, true, {},
         [](opengl_material const &material) { EXPECT_EQ(material.shadow_rank, -2); }},
        {"param on the modern renderer", "shader: default_0\nparam1: 0.5\n", "", "clear:", "default",
         {"", "", ""}, true, {},
         [](opengl_material const &material) { EXPECT_EQ(material.params[0], glm::vec4(0.5f, 0.f, 0.f, 0.f)); }},
        {"param on the legacy renderer", "param1: 0.5\n", "", "clear:", "legacy", {"", "", ""}, true, {}, nan_param},
        {"declared params and textures", "shader: lit\ntexture_normalmap: b\nparam_tint: 7 8\n", "", "clear:",
         "default", {"", "textures/b", ""}, false, {"unspecified required param: colour", "missing texture: diffuse"},
         [this](opengl_material const &material) {
             EXPECT_EQ(renderer.Texture_Data(material.textures[1]).format_hint, 0x1907);
             EXPECT_TRUE(std::isnan(material.params[1].x));
             EXPECT_EQ(material.params[2].y, 7.f);
             EXPECT_EQ(material.params[2].z, 8.f);
             EXPECT_TRUE(std::isnan(material.params[2].x) && std::isnan(material.params[2].w));
             ASSERT_EQ(material.draw_params.size(), 1u);
             EXPECT_EQ(material.draw_params[0].default_kind, gl::param_default::diffuse);
         }},
        {"failed texture", "texture1: broken\n", "", "clear:", "legacy", {"textures/broken", "", ""}, false, {}},
        {"overcast block", "overcast: {\n opacity: 0\n}\n", "", "clear:", "legacy", {"", "", ""}, true, {},
         [](opengl_material const &material) {
             EXPECT_TRUE(material.update_on_weather_change);
             EXPECT_FALSE(material.opacity);
         }},
        {"number keys with words", "opacity: abc\nglossiness: x5\n", "", "clear:", "legacy", {"", "", ""}, true,
         {"illegal opacity value: abc", "illegal glossiness value: x5"},
         [](opengl_material const &material) {
             EXPECT_FALSE(material.opacity);
             EXPECT_EQ(material.glossiness, 10.f);
         }},
        {"skipped block keeps step", skipped_block, "winter:", "clear:", "legacy", {"textures/a", "", ""}, true, {},
         [](opengl_material const &material) { EXPECT_EQ(material.size, glm::vec2(-1.f, -1.f)); }},
        {"the same block when current", skipped_block, "summer:", "clear:", "legacy",
         {"textures/a", "textures/b", ""}, true, {},
         [](opengl_material const &material) { EXPECT_EQ(material.size, glm::vec2(5.f, 6.f)); }},
    };
    for (auto const &row : cases) {
        SCOPED_TRACE(row.title);
        global_settings().season = row.season;
        global_settings().weather = row.weather;
        global_settings().gfxrenderer = row.gfxrenderer;
        renderer.program_requests.clear();
        write_log(marker);
        auto const material = read(row.text);
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(slot_name(material, slot), row.slots[static_cast<std::size_t>(slot)]) << "slot " << slot + 1;
        }
        EXPECT_EQ(material.is_good, row.good);
        EXPECT_EQ(material_messages(), row.messages);
        if (row.check) {
            row.check(material);
        }
    }
}

TEST_F(material_file, random_choice_leaves_the_simulation_engine_alone) {
    auto const simulation_before = global_settings().simulation_random_engine;
    auto const cosmetic_before = global_settings().cosmetic_random_engine;
    auto const material = read("texture1: [ a b ]\n");
    auto const chosen = slot_name(material, 0);
    EXPECT_TRUE(chosen == "textures/a" || chosen == "textures/b") << chosen;
    auto simulation_copy = simulation_before;
    EXPECT_EQ(global_settings().simulation_random_engine(), simulation_copy());
    auto cosmetic_copy = cosmetic_before;
    EXPECT_NE(global_settings().cosmetic_random_engine(), cosmetic_copy());
}

} // namespace

namespace {

// Ten thousand nested blocks, read (the current season) and skipped (another season): the
// reading ends, the inner blocks are passed over once too deep, and the entries after them count.
TEST_F(material_file, deeply_nested_blocks_neither_overflow_nor_lose_the_following_entries) {
    std::string nested;
    for (int level = 0; level < 10000; ++level) {
        nested += "winter: { ";
    }
    nested += "opacity: 0.5 ";
    for (int level = 0; level < 10000; ++level) {
        nested += "} ";
    }
    for (char const *season : {"winter:", "summer:"}) {
        SCOPED_TRACE(season);
        global_settings().season = season;
        write_log(marker);
        auto const material = read(nested + "texture1: a\nglossiness: 3\n");
        EXPECT_EQ(slot_name(material, 0), "textures/a");
        EXPECT_EQ(material.glossiness, 3.f);
        EXPECT_FALSE(material.opacity); // it sat below the nesting limit
    }
    EXPECT_EQ(material_messages(), std::vector<std::string>{"blocks nested too deeply, the inner ones are skipped"});
}

} // namespace
