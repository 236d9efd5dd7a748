// One texture: identity, pixel data as a reader left it, and its lazily made GL object.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/python_render_request.h"

struct texture_data;

using gl_enum = std::uint32_t;

// Units 0..11 as the bound-texture cache tracks them.
constexpr int texture_unit_count = 12;

class opengl_texture {
public:
    opengl_texture();
    ~opengl_texture();
    opengl_texture(opengl_texture const &) = delete;
    opengl_texture &operator=(opengl_texture const &) = delete;

    // Creates and fills the GL object; false when there is no ready data and it is no render target.
    bool make_gl_object(bool is_static = false);
    bool setup_render_target(gl_enum internal_format, gl_enum format, int width, int height, int layers,
                             int samples, gl_enum wrap);
    // Gives up the GL object, first saving level 0 when "gfx.resource.move" asks for it.
    void release_gl_object();
    // Deletes the GL object (when there is one) and forgets it on every texture unit.
    void delete_gl_name();
    void set_square_rgba(int size, std::uint8_t const *rgba);
    // Level 0 from tightly packed 8-bit RGB rows of that size: the first call (or one of another size)
    // makes an RGB8 texture with linear filtering, clamped; false when it cannot be made.
    bool upload_rgb8(int rgb_width, int rgb_height, std::uint8_t const *rgb);
    void set_format_hint(std::int32_t hint) { format_hint = hint; }
    void fill_placeholder();
    // Reads the pixel data from the source the name and source type give.
    void read_file();
    // Takes over what a reader produced.
    void assign_data(texture_data &&data);
    // Binds outside any cache; false when the texture cannot be made usable.
    bool bind_to_unit(int unit);

    // The request a generated texture sends for its content, with this texture's current GL name.
    python_render_request build_content_request() const;

    // The bound-texture cache, shared by every texture and cache (main thread only).
    static void forget_unit_bindings();
    static void unbind_unit(int unit);
    static void select_unit(int unit);
    // Records a glBindTexture made on the active unit outside the cache.
    static void note_direct_bind(std::uint32_t name);
    // Records that a GL name was deleted, which unbinds it everywhere.
    static void note_deleted(std::uint32_t name);
    // Units 0..11; -1 = unknown, 0 = nothing.
    static std::array<std::int64_t, texture_unit_count> bound_units;
    static int active_unit; // -1 = unknown

    // The fixed-function glTexEnvf, which the core loader lacks; the legacy renderer installs it.
    using tex_env_function = void (*)(gl_enum target, gl_enum name, float value);
    static tex_env_function legacy_tex_envf;

    std::int32_t id = -1; // GL name; -1 none, 0 the data failed
    bool has_alpha = false;
    bool is_created = false;
    std::string traits;
    std::string name;
    std::string source_type;
    std::uint64_t size_kb = 0;
    std::int32_t format_hint = 0;
    gl_enum target = 0x0DE1; // GL_TEXTURE_2D
    bool is_static = false;
    bool is_render_target = false;
    std::int32_t samples = 1;
    std::int32_t layers = 1;
    bool is_placeholder = false;
    std::vector<std::uint8_t> pixels;
    std::int32_t data_state = 0; // 0 none, 1 loading, 2 ready, 3 failed
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t level_count = 0;
    gl_enum data_format = 0;
    gl_enum data_components = 0;
    gl_enum data_type = 0x1401; // GL_UNSIGNED_BYTE
    gl_enum wrap_s = 0x2901;    // GL_REPEAT
    gl_enum wrap_t = 0x2901;
    // Every texel of the last upload had alpha 1, known only for plain 8-bit data.
    bool opaque_alpha = false;

    // Internal steps, public for the tests.
    void set_filtering(gl_enum filter_target);
    void convert_for_gles(gl_enum internal_format);
    // The internal format the tables give for the data and hint; 0 for a missing row.
    gl_enum pick_internal_format();
    void request_content();

private:
    void upload_render_target_storage(gl_enum internal_format);
    bool upload_pixels(gl_enum internal_format);
    bool plain_pixels_opaque() const;
    bool pixels_hold_every_level(gl_enum internal_format) const;
    template <typename visit_level>
    void for_each_stored_level(gl_enum internal_format, visit_level visit) const;
    void fail_creation();
    void read_back_level_0();
};

std::unique_ptr<opengl_texture> make_opengl_texture();

// The format tables.
gl_enum texture_internal_format(gl_enum row_key, gl_enum hint);
bool is_format_table_row(gl_enum data_format);
// Bytes per 4x4 block of a compressed internal format; 0 when not compressed.
int compressed_block_bytes(gl_enum internal_format);
std::size_t compressed_level_bytes(gl_enum internal_format, int width, int height);
gl_enum generic_compressed_format(gl_enum internal_format);
// Storage levels of a GLES render target: 1 + the lowest set bit of max(w, h).
int gles_render_target_levels(int width, int height);
