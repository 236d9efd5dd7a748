// The material record, the ".mat" text reader and the binding of what a file names to what a shader declares.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "resources/resource_refs.h"
#include "resources/shader_declarations.h"

namespace gl {
class program;
}

class cParser;
class gfx_renderer;

// What a file's "texture…" and "param…" keys named, kept from reading until binding.
struct material_parse_state {
    struct texture_binding {
        std::string name;
        int priority = 0;
    };
    struct param_binding {
        glm::vec4 value{0.f};
        int priority = 0;
    };
    // Keyed by the key text after its prefix ("1:", "_diffuse:"); applied in key order.
    std::map<std::string, texture_binding> texture_bindings;
    std::map<std::string, param_binding> param_bindings;
    int block_depth = 0; // "{ }" blocks open while reading
    bool nesting_reported = false;
};

class opengl_material {
public:
    static constexpr int texture_slot_count = 8;
    static constexpr int param_count = 3;

    // Textures and programs are looked up through the given renderer; null means the global one.
    explicit opengl_material(gfx_renderer *renderer = nullptr);
    ~opengl_material();
    opengl_material(opengl_material &&other) noexcept;
    opengl_material &operator=(opengl_material &&other) noexcept;
    opengl_material(opengl_material const &) = delete;
    opengl_material &operator=(opengl_material const &) = delete;

    // Reads one material text; false when it holds no key at all.
    bool deserialize(cParser &input, bool load_now);
    // Reads one key with its value or block; false at the end or at "}". Priority -1 skips.
    bool parse(cParser &input, int priority, bool load_now);
    // Binds textures, program and parameters and validates; a shader exception of the
    // default-program lookup passes to the caller.
    void finalize(bool load_now);
    // Re-reads the material's file in place; on any failure the material stays as it was.
    bool reload();
    void log_error(std::string const &text) const;

    // 0 = translucent surface; `opacity` when set, else 0 for a slot-1 texture with alpha, else 0.5.
    float min_alpha() const;
    bool first_texture_has_alpha() const;

    std::array<texture_ref, texture_slot_count> textures{};
    std::array<glm::vec4, param_count> params;
    std::vector<gl::param_declaration> draw_params;
    std::shared_ptr<gl::program> shader;
    std::optional<float> opacity;
    std::optional<float> selfillum;
    std::optional<std::uint32_t> depth_func;
    std::optional<bool> depth_mask;
    float glossiness = 10.f;
    std::int32_t shadow_rank = 0;
    std::string name;
    glm::vec2 size{-1.f, -1.f};
    bool is_good = false;
    std::int32_t texture_path_index = -1;
    bool update_on_weather_change = false;
    bool update_on_season_change = false;
    std::int32_t shader_priority = -1;
    std::int32_t opacity_priority = -1;
    std::int32_t depth_func_priority = -1;
    std::int32_t depth_mask_priority = -1;
    std::int32_t selfillum_priority = -1;
    std::int32_t glossiness_priority = -1;
    std::unique_ptr<material_parse_state> parse_state;

private:
    gfx_renderer &owner() const;
    void skip_value(cParser &input, std::string const &key);
    void read_block(cParser &input, int priority, bool load_now);
    void read_nested(cParser &input, int priority, bool load_now);
    void read_texture_key(cParser &input, std::string const &key, int priority);
    void read_param_key(cParser &input, std::string const &key, int priority);
    void read_depth_mask(cParser &input, int priority);
    void read_depth_func(cParser &input, int priority);
    void read_shader(cParser &input, int priority);
    bool read_number(cParser &input, std::string const &key, float &value);
    void read_size(cParser &input);
    void bind_textures(bool load_now);
    void bind_texture_slot(int slot, std::string const &texture, bool load_now);
    void choose_default_program();
    void bind_params();
    void validate_legacy();
    void validate_against_shader();
    bool texture_failed(texture_ref texture) const;

    gfx_renderer *renderer = nullptr;
};

// The texture directories under which season- or weather-dependent materials were first read.
class material_texture_path_list {
public:
    // The index of the text, appended when it is new.
    std::int32_t index_of(std::string const &directory);
    // Empty for an index outside the list.
    std::string const &at(std::int32_t index) const;
    void clear();

private:
    std::vector<std::string> paths;
    std::map<std::string, std::int32_t> indices;
};

material_texture_path_list &material_texture_paths();

// Season and weather block keys; a key of either set marks the material for reloads.
bool is_material_season_key(std::string const &key);
bool is_material_weather_key(std::string const &key);
// Named texture bindings of materials without a shader: slot 1..8, 0 when the name is unknown.
int material_named_texture_slot(std::string const &name);
