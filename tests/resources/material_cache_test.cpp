// The material cache: name forms, file search, failures, variant reloads and their change detection.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/logs.h"
#include "core/settings.h"
#include "material_test_renderer.h"
#include "resources/material.h"
#include "resources/material_cache.h"

namespace {

using material_testing::material_test_renderer;
using material_testing::solid_tga;

constexpr char marker[] = "-- material cache test --";

bool logged_since_marker(std::string const &line) {
    auto const lines = log_recent_lines();
    auto const start = std::find(lines.rbegin(), lines.rend(), marker).base();
    return std::find(start, lines.end(), line) != lines.end();
}

class material_cache_files : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings() = sim_settings{};
        global_settings().debuglog = 0;
        global_settings().gfxrenderer = "legacy";
        material_texture_paths().clear();
        scratch.write("textures/a.tga", solid_tga(4, 4, 24));
        scratch.write("textures/b.tga", solid_tga(4, 4, 24));
        scratch.write("textures/alpha.tga", solid_tga(4, 4, 32));
        write_log(marker);
    }

    void write(std::string const &relative, std::string const &text) { scratch.write(relative, text); }
    void remove(std::string const &relative) {
        std::filesystem::remove(scratch.path() / relative);
        clear_file_resolver_cache();
    }
    opengl_material const &material(material_ref handle) const { return renderer.materials.material(handle); }
    std::string slot_1(material_ref handle) const {
        auto const texture = material(handle).textures[0];
        return texture == 0 ? "" : renderer.Texture_Data(texture).name;
    }

    test_support::scratch_directory scratch;
    test_support::working_directory cwd{scratch.path()};
    material_test_renderer renderer;
    material_cache &cache = renderer.materials;
};

TEST_F(material_cache_files, name_forms_share_one_entry_read_once) {
    write("textures/brick.mat", "texture1: a\n");
    auto const brick = cache.fetch("brick", true);
    ASSERT_NE(brick, 0);
    EXPECT_EQ(material(brick).name, "textures/brick");
    EXPECT_EQ(slot_1(brick), "textures/a");
    // Without the file, only the remembered name can give the handle back.
    remove("textures/brick.mat");
    for (auto const *name : {"brick", "textures/brick", "brick.mat", "/brick", "Brick", "brick|other"}) {
        EXPECT_EQ(cache.fetch(name, true), brick) << name;
    }
    EXPECT_EQ(cache.materials.size(), 2u);
}

TEST_F(material_cache_files, capitalised_name_reads_its_file_once) {
    write("textures/wall.mat", "texture1: a\n");
    auto const first = cache.fetch("Wall", true);
    ASSERT_NE(first, 0);
    EXPECT_EQ(material(first).name, "textures/wall");
    remove("textures/wall.mat");
    EXPECT_EQ(cache.fetch("Wall", true), first);
    EXPECT_EQ(cache.materials.size(), 2u);
}

TEST_F(material_cache_files, bar_part_is_ignored) {
    write("textures/x.mat", "texture1: b\n");
    auto const handle = cache.fetch("x|y", true);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(material(handle).name, "textures/x");
}

TEST_F(material_cache_files, generated_name_skips_the_file_search) {
    write("textures/foo.mat", "opacity: 0.1\n");
    auto const handle = cache.fetch("make:foo", true);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(material(handle).name, "foo");
    EXPECT_EQ(slot_1(handle), "foo");
    EXPECT_FALSE(material(handle).opacity);
}

TEST_F(material_cache_files, bare_texture_becomes_a_material_and_missing_names_give_0) {
    auto const handle = cache.fetch("a.dds", true);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(material(handle).name, "textures/a");
    EXPECT_EQ(slot_1(handle), "textures/a");
    EXPECT_EQ(cache.fetch("nothing", true), 0);
}

TEST_F(material_cache_files, empty_file_gives_0_and_is_tried_again) {
    write("textures/later.mat", "");
    EXPECT_EQ(cache.fetch("later", true), 0);
    write("textures/later.mat", "texture1: a\n");
    auto const handle = cache.fetch("later", true);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(cache.fetch("later", true), handle);
}

TEST_F(material_cache_files, shader_exception_drops_the_material) {
    global_settings().gfxrenderer = "default";
    renderer.programs.erase("default_1");
    write("textures/broken.mat", "texture1: a\n");
    EXPECT_EQ(cache.fetch("broken", true), 0);
    EXPECT_TRUE(logged_since_marker("invalid shader: cannot compile mat_default_1.frag"));
    EXPECT_EQ(cache.materials.size(), 1u);
}

TEST_F(material_cache_files, min_alpha_follows_opacity_then_slot_1_alpha) {
    write("textures/set.mat", "texture1: alpha\nopacity: 0.3\n");
    write("textures/clear.mat", "texture1: alpha\n");
    write("textures/plain.mat", "texture1: a\n");
    write("textures/bare.mat", "glossiness: 5\n");
    struct row {
        char const *name;
        float min_alpha;
        bool first_has_alpha;
    };
    for (auto const &[name, min_alpha, first_has_alpha] : {row{"set", 0.3f, true}, row{"clear", 0.f, true},
                                                          row{"plain", 0.5f, false}, row{"bare", 0.5f, false}}) {
        auto const handle = cache.fetch(name, true);
        ASSERT_NE(handle, 0) << name;
        EXPECT_EQ(material(handle).min_alpha(), min_alpha) << name;
        EXPECT_EQ(material(handle).first_texture_has_alpha(), first_has_alpha) << name;
    }
}

class material_reloads : public material_cache_files {
protected:
    void SetUp() override {
        material_cache_files::SetUp();
        global_settings().weather = "rain:";
        global_settings().textures_directory = "parts/";
        scratch.write("parts/wet.tga", solid_tga(4, 4, 24));
        scratch.write("parts/dry.tga", solid_tga(4, 4, 24));
        write("parts/wall.mat", "texture1: dry\nrain: {\n texture1: wet\n}\n");
        wall = cache.fetch("wall", true);
        ASSERT_NE(wall, 0);
        ASSERT_EQ(slot_1(wall), "parts/wet");
        global_settings().textures_directory = "textures/";
    }

    material_ref wall = 0;
};

TEST_F(material_reloads, weather_change_rereads_under_the_first_directory) {
    renderer.Tick(0.0); // the first value seen triggers nothing
    global_settings().weather = "snow:";
    renderer.Tick(0.0);
    EXPECT_EQ(slot_1(wall), "parts/dry");
    EXPECT_EQ(material(wall).name, "parts/wall");
    EXPECT_EQ(global_settings().textures_directory, "textures/");
    EXPECT_EQ(cache.fetch("parts/wall", true), wall);
}

TEST_F(material_reloads, failed_reload_keeps_the_material) {
    remove("parts/wall.mat");
    EXPECT_FALSE(material(wall).update_on_season_change);
    EXPECT_FALSE(cache.materials[static_cast<std::size_t>(wall)].reload());
    EXPECT_EQ(slot_1(wall), "parts/wet");
    EXPECT_EQ(material(wall).name, "parts/wall");

    global_settings().gfxrenderer = "default";
    renderer.programs.erase("default_1");
    write("parts/wall.mat", "texture1: dry\n");
    write_log(marker);
    EXPECT_FALSE(cache.materials[static_cast<std::size_t>(wall)].reload());
    EXPECT_TRUE(logged_since_marker("invalid shader: cannot compile mat_default_1.frag"));
    EXPECT_EQ(slot_1(wall), "parts/wet");
}

TEST_F(material_reloads, change_detection_reads_but_never_writes_the_settings) {
    global_settings().textures_directory = "parts/";
    write("parts/roof.mat", "texture1: dry\nwinter: {\n texture1: wet\n}\n");
    auto const roof = cache.fetch("roof", true);
    ASSERT_EQ(slot_1(roof), "parts/dry");
    global_settings().textures_directory = "textures/";
    write("parts/roof.mat", "texture1: wet\nspring: {\n texture1: dry\n}\n");

    renderer.Tick(0.0);
    global_settings().season = "winter:";
    renderer.Tick(0.0); // from empty: nothing is reloaded
    EXPECT_EQ(slot_1(roof), "parts/dry");
    EXPECT_EQ(slot_1(wall), "parts/wet");

    global_settings().season = "summer:";
    renderer.Tick(0.0);
    EXPECT_EQ(slot_1(roof), "parts/wet");
    EXPECT_EQ(global_settings().season, "summer:");

    global_settings().update_item_materials = false;
    global_settings().season = "spring:";
    renderer.Tick(0.0);
    EXPECT_EQ(slot_1(roof), "parts/wet");
    EXPECT_EQ(global_settings().season, "spring:");
    EXPECT_EQ(global_settings().weather, "rain:");
}

// The demo content's materials over its pictures; stand-in pictures fill in for any not generated yet.
class demo_materials : public material_cache_files {
protected:
    void SetUp() override {
        material_cache_files::SetUp();
        auto const content = std::filesystem::path(ZQ_SOURCE_DIR) / "content/textures";
        std::filesystem::create_directories(scratch.path() / "textures/demo");
        for (auto const &entry : std::filesystem::directory_iterator(content / "demo")) {
            std::filesystem::copy_file(entry.path(), scratch.path() / "textures/demo" / entry.path().filename());
        }
        std::filesystem::copy_file(content / "colored.mat", scratch.path() / "textures/colored.mat");
        for (auto const *picture : {"brick", "brick_snow", "brick_wet", "glass"}) {
            if (!has_picture(picture)) {
                scratch.write(std::string("textures/demo/") + picture + ".tga",
                              solid_tga(4, 4, std::string(picture) == "glass" ? 32 : 24));
            }
        }
        clear_file_resolver_cache();
        global_settings().textures_directory = "textures/demo/";
    }

    bool has_picture(std::string const &stem) const {
        for (auto const &entry : std::filesystem::directory_iterator(scratch.path() / "textures/demo")) {
            if (entry.path().stem() == stem && entry.path().extension() != ".mat") {
                return true;
            }
        }
        return false;
    }
};

TEST_F(demo_materials, brick_follows_season_and_weather) {
    global_settings().season = "winter:";
    global_settings().weather = "clear:";
    auto const brick = renderer.Lookup_Material("brick", true);
    ASSERT_NE(brick, 0);
    EXPECT_EQ(material(brick).name, "textures/demo/brick");
    EXPECT_EQ(slot_1(brick), "textures/demo/brick_snow");
    global_settings().textures_directory = "textures/";
    renderer.Tick(0.0);

    global_settings().weather = "rain:";
    renderer.Tick(0.0);
    EXPECT_EQ(slot_1(brick), "textures/demo/brick_wet");

    global_settings().season = "summer:";
    global_settings().weather = "snow:";
    cache.reload_weather_variants();
    EXPECT_EQ(slot_1(brick), "textures/demo/brick");
    EXPECT_EQ(renderer.Lookup_Material("textures/demo/brick", true), brick);
    EXPECT_TRUE(material(brick).is_good);
}

TEST_F(demo_materials, glass_and_colored) {
    auto const glass = renderer.Lookup_Material("glass", true);
    ASSERT_NE(glass, 0);
    EXPECT_EQ(material(glass).min_alpha(), 0.f);
    EXPECT_TRUE(material(glass).first_texture_has_alpha());
    global_settings().textures_directory = "textures/";
    auto const colored = renderer.Lookup_Material("colored", true);
    ASSERT_NE(colored, 0);
    EXPECT_EQ(material(colored).name, "textures/colored");
    EXPECT_EQ(material(colored).textures[0], 0u);
    EXPECT_EQ(material(colored).min_alpha(), 0.5f);
}

// The track and road surfaces the demo layout names, over the generated pictures.
TEST_F(demo_materials, track_surfaces_resolve_to_their_pictures) {
    auto const content = std::filesystem::path(ZQ_SOURCE_DIR) / "content/textures";
    global_settings().textures_directory = "textures/";
    for (auto const *name : {"rail", "trackbed", "road", "verge", "water", "bank"}) {
        for (auto const *extension : {".mat", ".png"}) {
            std::filesystem::copy_file(content / (std::string(name) + extension),
                                       scratch.path() / "textures" / (std::string(name) + extension));
        }
    }
    clear_file_resolver_cache();
    for (auto const *name : {"rail", "trackbed", "road", "verge", "water", "bank"}) {
        auto const surface = renderer.Lookup_Material(name, true);
        ASSERT_NE(surface, 0) << name;
        EXPECT_TRUE(material(surface).is_good) << name;
        EXPECT_EQ(slot_1(surface), std::string("textures/") + name);
    }
    EXPECT_EQ(material(renderer.Lookup_Material("trackbed", true)).size, glm::vec2(2.f, 4.f));
}

} // namespace
