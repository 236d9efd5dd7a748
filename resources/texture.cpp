// Texture objects: format tables, GL upload, render targets, release and generated content.
#include "resources/texture.h"

#include <glad/gl.h>

#include <algorithm>
#include <map>
#include <utility>

#include "application/application.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "resources/gl_layer_hooks.h"
#include "resources/texture_data.h"
#include "resources/texture_readers.h"
#include "scripting/python_value_set.h"

namespace {

// Not in the core loader's header.
constexpr gl_enum gl_generate_mipmap = 0x8191;
constexpr gl_enum gl_texture_filter_control = 0x8500;
constexpr gl_enum gl_max_anisotropy = 0x84FE;

using format_row = std::map<gl_enum, gl_enum>;

// Builds one table row: the two sRGB hints give the first format and the four linear hints the
// second, so a compressed format keeps its block layout whichever channel count the hint names.
format_row same_row(gl_enum srgb, gl_enum linear) {
    return {{GL_SRGB_ALPHA, srgb}, {GL_SRGB, srgb}, {GL_RGBA, linear},
            {GL_RGB, linear},      {GL_RG, linear}, {GL_RED, linear}};
}

// The outer key is the format the data is in and the inner key is the format hint. The table is
// built on first call and shared afterwards, so callers may hold iterators into it. RGTC rows
// repeat one format because those formats have no sRGB variant. In the plain rows the data also
// limits the result: GL_RGB data with a GL_SRGB_ALPHA hint gives GL_SRGB8, without stored alpha.
std::map<gl_enum, format_row> const &format_table() {
    static std::map<gl_enum, format_row> const table{
        {GL_COMPRESSED_RGBA8_ETC2_EAC,
         same_row(GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, GL_COMPRESSED_RGBA8_ETC2_EAC)},
        {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
         same_row(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT)},
        {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
         same_row(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT)},
        {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
         same_row(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT)},
        {GL_COMPRESSED_RGBA_BPTC_UNORM_ARB, same_row(GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM_ARB, GL_COMPRESSED_RGBA_BPTC_UNORM_ARB)},
        {GL_COMPRESSED_RED_RGTC1, same_row(GL_COMPRESSED_RED_RGTC1, GL_COMPRESSED_RED_RGTC1)},
        {GL_COMPRESSED_RG_RGTC2, same_row(GL_COMPRESSED_RG_RGTC2, GL_COMPRESSED_RG_RGTC2)},
        {GL_RGBA,
         {{GL_SRGB_ALPHA, GL_SRGB8_ALPHA8}, {GL_SRGB, GL_SRGB8}, {GL_RGBA, GL_RGBA8},
          {GL_RGB, GL_RGB8}, {GL_RG, GL_RG8}, {GL_RED, GL_R8}}},
        {GL_RGB,
         {{GL_SRGB_ALPHA, GL_SRGB8}, {GL_SRGB, GL_SRGB8}, {GL_RGBA, GL_RGB8},
          {GL_RGB, GL_RGB8}, {GL_RG, GL_RG8}, {GL_RED, GL_R8}}},
        {GL_RG,
         {{GL_SRGB_ALPHA, GL_SRGB8}, {GL_SRGB, GL_SRGB8}, {GL_RGBA, GL_RG8},
          {GL_RGB, GL_RG8}, {GL_RG, GL_RG8}, {GL_RED, GL_R8}}},
        {GL_RED,
         {{GL_SRGB_ALPHA, GL_SRGB8}, {GL_SRGB, GL_SRGB8}, {GL_RGBA, GL_R8},
          {GL_RGB, GL_R8}, {GL_RG, GL_R8}, {GL_RED, GL_R8}}},
    };
    return table;
}

struct half_float_format {
    int bytes_per_pixel;
    gl_enum type;
    gl_enum pixel_format;
};

// Returns a pointer to a static entry, or null when the data is not half-float. Callers use the
// null test to choose between the half-float path and the compressed or plain ones.
half_float_format const *half_float_entry(gl_enum data_format) {
    static half_float_format const rgba{8, GL_HALF_FLOAT, GL_RGBA};
    static half_float_format const rg{4, GL_HALF_FLOAT, GL_RG};
    if (data_format == GL_RGBA16F) {
        return &rgba;
    }
    if (data_format == GL_RG16F) {
        return &rg;
    }
    return nullptr;
}

// Counts one byte per channel, so it fits 8-bit data. 0 marks a format the plain upload does not
// handle, and pixels_hold_every_level then refuses the data.
int plain_bytes_per_pixel(gl_enum data_format) {
    switch (data_format) {
    case GL_RGBA:
    case GL_BGRA:
        return 4;
    case GL_RGB:
    case GL_BGR:
        return 3;
    case GL_RG:
        return 2;
    case GL_RED:
        return 1;
    default:
        return 0;
    }
}

// A result of 0, as for compressed or half-float formats, makes convert_for_gles leave the channel
// count alone.
int channels_wanted(gl_enum internal_format) {
    switch (internal_format) {
    case GL_RGBA8:
    case GL_SRGB8_ALPHA8:
        return 4;
    case GL_RGB8:
    case GL_SRGB8:
        return 3;
    case GL_RG8:
        return 2;
    case GL_R8:
        return 1;
    default:
        return 0;
    }
}

// BGR and BGRA are absent because convert_for_gles reorders them to RGB and RGBA before it asks.
int channels_held(gl_enum data_format) {
    switch (data_format) {
    case GL_RGBA:
        return 4;
    case GL_RGB:
        return 3;
    case GL_RG:
        return 2;
    case GL_RED:
        return 1;
    default:
        return 0;
    }
}

gl_enum format_of_channels(int count) {
    switch (count) {
    case 4:
        return GL_RGBA;
    case 3:
        return GL_RGB;
    case 2:
        return GL_RG;
    default:
        return GL_RED;
    }
}

// The six face targets are consecutive enum values in the order +X, -X, +Y, -Y, +Z, -Z, so face 5
// gives the negative Z target.
gl_enum cube_face(int face) { return GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<gl_enum>(face); }

} // namespace

// ---- tables

bool is_format_table_row(gl_enum data_format) { return format_table().contains(data_format); }

// Returns 0 when either the row or the hint is missing, and upload_pixels rejects 0 unless the
// data is half-float. For example, row GL_RG with hint GL_RGBA gives GL_RG8.
gl_enum texture_internal_format(gl_enum row_key, gl_enum hint) {
    auto const row = format_table().find(row_key);
    if (row == format_table().end()) {
        return 0;
    }
    auto const cell = row->second.find(hint);
    return cell == row->second.end() ? 0 : cell->second;
}

int compressed_block_bytes(gl_enum internal_format) {
    switch (internal_format) {
    case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT:
    case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT:
    case GL_COMPRESSED_RED_RGTC1:
        return 8;
    case GL_COMPRESSED_RGBA8_ETC2_EAC:
    case GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC:
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
    case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
    case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT:
    case GL_COMPRESSED_RGBA_BPTC_UNORM_ARB:
    case GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM_ARB:
    case GL_COMPRESSED_RG_RGTC2:
        return 16;
    default:
        return 0;
    }
}

// Sizes are rounded up to whole 4x4 blocks, and a level smaller than a block still takes a full
// one. A 10x5 DXT1 level has 3 x 2 blocks of 8 bytes, 48 in all; a 1x1 level takes 8. The result
// is 0 for a format that is not compressed.
std::size_t compressed_level_bytes(gl_enum internal_format, int width, int height) {
    auto const blocks_x = static_cast<std::size_t>((std::max(width, 4) + 3) / 4);
    auto const blocks_y = static_cast<std::size_t>((std::max(height, 4) + 3) / 4);
    return blocks_x * blocks_y * static_cast<std::size_t>(compressed_block_bytes(internal_format));
}

// Swaps a sized plain format for the generic one that lets the driver choose the compression.
// Other formats, including those already compressed, come back unchanged.
gl_enum generic_compressed_format(gl_enum internal_format) {
    switch (internal_format) {
    case GL_SRGB8_ALPHA8:
        return GL_COMPRESSED_SRGB_ALPHA;
    case GL_SRGB8:
        return GL_COMPRESSED_SRGB;
    case GL_RGBA8:
        return GL_COMPRESSED_RGBA;
    case GL_RGB8:
        return GL_COMPRESSED_RGB;
    case GL_RG8:
        return GL_COMPRESSED_RG;
    case GL_R8:
        return GL_COMPRESSED_RED;
    default:
        return internal_format;
    }
}

int gles_render_target_levels(int width, int height) {
    // The lower bound of 1 guarantees a set bit, so the loop below ends even for a zero size.
    auto const side = static_cast<unsigned>(std::max({width, height, 1}));
    int bit = 0;
    // Stops at the lowest set bit, not the highest: 1024 gives bit 10 and 11 levels, while 1920
    // (15 x 128) gives bit 7 and 8 levels.
    while ((side & (1u << bit)) == 0) {
        ++bit;
    }
    return 1 + bit;
}

std::unique_ptr<opengl_texture> make_opengl_texture() { return std::make_unique<opengl_texture>(); }

// ---- the bound-texture cache

std::array<std::int64_t, texture_unit_count> opengl_texture::bound_units{};
// Starting as unknown makes the first select_unit call reach GL whichever unit it asks for.
int opengl_texture::active_unit = -1;
opengl_texture::tex_env_function opengl_texture::legacy_tex_envf = nullptr;

void opengl_texture::forget_unit_bindings() {
    // 0 matches no live GL name, so the next bind of a real texture on each unit goes to GL
    // instead of being skipped as already done.
    bound_units.fill(0);
    active_unit = -1;
}

// Calls GL only when the unit changes. This holds as long as code that calls glActiveTexture
// itself also updates active_unit or calls forget_unit_bindings.
void opengl_texture::select_unit(int unit) {
    if (unit < 0 || unit >= texture_unit_count || unit == active_unit) {
        return;
    }
    glActiveTexture(GL_TEXTURE0 + static_cast<gl_enum>(unit));
    active_unit = unit;
}

void opengl_texture::unbind_unit(int unit) {
    if (unit < 0 || unit >= texture_unit_count) {
        return;
    }
    // With direct state access the unit is addressed by number, so the active unit and active_unit
    // stay as they were. The other branch has to switch to the unit first.
    if (gl_direct_state_access()) {
        glBindTextureUnit(static_cast<GLuint>(unit), 0);
    } else {
        select_unit(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    bound_units[unit] = 0;
}

void opengl_texture::note_direct_bind(std::uint32_t name) {
    if (active_unit < 0 || active_unit >= texture_unit_count) {
        // With the active unit unknown, the bind may have changed any unit. Marking all of them -1
        // makes the next bind_to_unit call GL rather than trust an old entry.
        bound_units.fill(-1);
    } else {
        bound_units[active_unit] = name;
    }
}

// GL may hand the same number to a later texture. An entry left behind would then make
// bind_to_unit take the new texture for already bound and skip the bind.
void opengl_texture::note_deleted(std::uint32_t name) {
    for (auto &unit : bound_units) {
        if (unit == static_cast<std::int64_t>(name)) {
            unit = 0;
        }
    }
}

// ---- object

opengl_texture::opengl_texture() = default;
opengl_texture::~opengl_texture() = default;

bool opengl_texture::bind_to_unit(int unit) {
    if (unit < 0 || unit >= texture_unit_count) {
        return false;
    }
    // Creation is lazy: the first bind makes the GL object. It has to come before the cache test,
    // because it sets id and binds the new name on the active unit, which changes the cache.
    if (!is_created && !make_gl_object(false)) {
        return false;
    }
    // Skips the GL call when the unit already holds this name. Every direct glBindTexture must
    // therefore be reported through note_direct_bind, or this test would rely on a stale entry.
    if (bound_units[unit] == id) {
        return true;
    }
    if (gl_direct_state_access()) {
        glBindTextureUnit(static_cast<GLuint>(unit), static_cast<GLuint>(id));
    } else {
        select_unit(unit);
        glBindTexture(target, static_cast<GLuint>(id));
    }
    bound_units[unit] = id;
    return true;
}

// The placeholder goes through assign_data like data from a reader, so it replaces the size,
// format and state along with the pixels.
void opengl_texture::fill_placeholder() {
    texture_data data;
    ::fill_placeholder(data);
    assign_data(std::move(data));
}

void opengl_texture::read_file() {
    texture_data data;
    read_texture_data(name, source_type, data);
    assign_data(std::move(data));
}

// Size, format and state are copied for every outcome, but target, alpha and memory size are taken
// over only from ready data, so a failed read leaves the previous values of those three.
void opengl_texture::assign_data(texture_data &&data) {
    pixels = std::move(data.pixels);
    width = data.width;
    height = data.height;
    level_count = data.level_count;
    data_format = data.data_format;
    data_components = data.data_components;
    data_state = data.data_state;
    is_placeholder = data.is_placeholder;
    if (data.data_state == texture_data::ready) {
        target = data.target;
        has_alpha = data.has_alpha;
        // A reader that gives no size gets one from the byte count: 1024x1024 RGBA is 4194304
        // bytes, so 4096 KB.
        size_kb = data.size_kb > 0 ? static_cast<std::uint64_t>(data.size_kb) : pixels.size() / 1024;
    } else if (data.data_state == texture_data::failed) {
        id = 0;
    }
}

void opengl_texture::set_square_rgba(int size, std::uint8_t const *rgba) {
    // Must come before the new pixels are stored: releasing may read level 0 back into pixels and
    // change the format and state, which would overwrite what is set below.
    release_gl_object();
    auto const side = static_cast<std::size_t>(std::max(size, 0));
    width = height = static_cast<std::int32_t>(side);
    // The caller must supply size x size x 4 bytes, for example 1024 for a size of 16. A negative
    // size counts as 0 and leaves no pixels, which a later upload refuses.
    pixels.assign(rgba, rgba + side * side * 4);
    data_format = data_components = GL_RGBA;
    level_count = 1;
    data_state = 2;
    is_placeholder = false;
}

gl_enum opengl_texture::pick_internal_format() {
    // No hint means sRGB with alpha. The default is stored, so later uploads of this texture use
    // the same hint.
    if (format_hint == 0) {
        format_hint = GL_SRGB_ALPHA;
    }
    gl_enum internal_format = 0;
    if (is_format_table_row(data_format)) {
        internal_format = texture_internal_format(data_format, static_cast<gl_enum>(format_hint));
    } else if (compressed_block_bytes(data_format) != 0) {
        // compressed data read back from GL carries its own internal format
        internal_format = data_format;
    } else {
        // Reached for formats without a row of their own, such as BGR, BGRA or half-float. The
        // component format then picks the row, so BGRA data with GL_RGBA components is looked up
        // as RGBA.
        internal_format = texture_internal_format(data_components, static_cast<gl_enum>(format_hint));
    }
    if (global_settings().gfx_usegles) {
        // GLES does not count GL_SRGB8 as color-renderable, which glGenerateMipmap requires there.
        // The four-channel format is, and convert_for_gles then adds the missing alpha to the
        // pixels.
        if (internal_format == GL_SRGB8) {
            internal_format = GL_SRGB8_ALPHA8;
        }
        convert_for_gles(internal_format);
    }
    return internal_format;
}

// GLES neither swaps BGR order nor converts between channel counts on upload, so the pixels
// themselves are rewritten to match the internal format. Works on 8-bit channels and changes
// pixels and data_format together.
void opengl_texture::convert_for_gles(gl_enum internal_format) {
    if (compressed_block_bytes(internal_format) != 0) {
        return;
    }
    // Red and blue trade places in each pixel. This runs before the channel count is compared
    // because channels_held knows only the RGB order.
    if (data_format == GL_BGR || data_format == GL_BGRA) {
        auto const step = data_format == GL_BGR ? 3u : 4u;
        for (std::size_t at = 0; at + step <= pixels.size(); at += step) {
            std::swap(pixels[at], pixels[at + 2]);
        }
        data_format = data_format == GL_BGR ? GL_RGB : GL_RGBA;
    }
    auto const wanted = channels_wanted(internal_format);
    auto const held = channels_held(data_format);
    if (wanted == 0 || held == 0 || wanted == held) {
        return;
    }
    auto const count = pixels.size() / static_cast<std::size_t>(held);
    std::vector<std::uint8_t> rebuilt(count * static_cast<std::size_t>(wanted));
    for (std::size_t pixel = 0; pixel < count; ++pixel) {
        for (int channel = 0; channel < wanted; ++channel) {
            // Channels beyond the target count are dropped and missing ones become 255. With 3
            // held and 4 wanted, (10, 20, 30) turns into (10, 20, 30, 255), an opaque pixel.
            rebuilt[pixel * wanted + channel] = channel < held ? pixels[pixel * held + channel] : 255;
        }
    }
    pixels = std::move(rebuilt);
    data_format = format_of_channels(wanted);
}

void opengl_texture::set_filtering(gl_enum filter_target) {
    glTexParameteri(filter_target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(filter_target, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    auto const &settings = global_settings();
    // A negative setting leaves the driver's anisotropy untouched, as does a driver without the
    // extension.
    if (settings.anisotropicfiltering >= 0.f && gl_anisotropic_filtering()) {
        glTexParameterf(filter_target, gl_max_anisotropy, settings.anisotropicfiltering);
    }
    if (settings.legacy_renderer && legacy_tex_envf != nullptr) {
        // A '#' in the traits moves sampling one mip level further towards the sharper ones than
        // the usual bias of -1.
        auto const bias = traits.find('#') != std::string::npos ? -2.f : -1.f;
        legacy_tex_envf(gl_texture_filter_control, GL_TEXTURE_LOD_BIAS, bias);
    }
}

// Half-float and compressed data hold every level of every face, one after another; each
// level's byte count follows from its size and the format.
template <typename visit_level>
void opengl_texture::for_each_stored_level(gl_enum internal_format, visit_level visit) const {
    auto const *half = half_float_entry(data_format);
    auto const faces = target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
    // The offset runs on across faces and is not reset. For 4x4 RG16F data with 3 levels the sizes
    // are 64, 16 and 4 bytes, so the levels start at 0, 64 and 80 and the next face at 84.
    std::size_t offset = 0;
    for (int face = 0; face < faces; ++face) {
        int w = width;
        int h = height;
        for (int level = 0; level < level_count; ++level) {
            auto const bytes = half != nullptr
                                   ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * half->bytes_per_pixel
                                   : compressed_level_bytes(internal_format, w, h);
            visit(face, level, w, h, offset, bytes);
            offset += bytes;
            // Each side halves separately and stops at 1, so 8x2 is followed by 4x1, 2x1 and 1x1.
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
        }
    }
}

// Guards the upload: GL reads from a raw pointer and does not know where the vector ends.
// Truncated data, an empty size or a level count of 0 gives false here, before any GL call.
bool opengl_texture::pixels_hold_every_level(gl_enum internal_format) const {
    std::size_t needed = 0;
    if (half_float_entry(data_format) != nullptr || compressed_block_bytes(internal_format) != 0) {
        for_each_stored_level(internal_format, [&needed](int, int, int, int, std::size_t, std::size_t bytes) {
            needed += bytes;
        });
    } else {
        // Plain data needs just level 0, since the smaller levels are generated. A plain cube map
        // is refused because the plain path uploads a single image. 256x256 GL_RGB needs 196608
        // bytes.
        auto const bytes = plain_bytes_per_pixel(data_format);
        if (bytes == 0 || target == GL_TEXTURE_CUBE_MAP) {
            return false;
        }
        needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytes;
    }
    return width > 0 && height > 0 && level_count > 0 && needed <= pixels.size();
}

bool opengl_texture::upload_pixels(gl_enum internal_format) {
    auto const *half = half_float_entry(data_format);
    // Half-float data may pass with an internal format of 0, because its own data format serves as
    // the sized internal format in the upload.
    if ((internal_format == 0 && half == nullptr) || !pixels_hold_every_level(internal_format)) {
        return false;
    }
    // Rows are stored without padding. With GL's default alignment of 4, a row of 3 RGB pixels (9
    // bytes) would be read as 12, skewing the image and running past the end.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (level_count == 1 && glad_glGenerateMipmap == nullptr) {
        // Without glGenerateMipmap, this older texture parameter makes the driver build the levels
        // whenever level 0 is written, so it must be set before the upload.
        glTexParameteri(target, gl_generate_mipmap, GL_TRUE);
    }
    auto const face_target = [this](int face) { return target == GL_TEXTURE_CUBE_MAP ? cube_face(face) : target; };
    if (half != nullptr) {
        for_each_stored_level(internal_format, [&](int face, int level, int w, int h, std::size_t offset, std::size_t) {
            glTexImage2D(face_target(face), level, static_cast<GLint>(data_format), w, h, 0, half->pixel_format,
                         half->type, pixels.data() + offset);
        });
    } else if (compressed_block_bytes(internal_format) != 0) {
        for_each_stored_level(internal_format,
                              [&](int face, int level, int w, int h, std::size_t offset, std::size_t bytes) {
                                  glCompressedTexImage2D(face_target(face), level, internal_format, w, h, 0,
                                                         static_cast<GLsizei>(bytes), pixels.data() + offset);
                              });
    } else {
        // plain data: level 0 only, the rest comes from the mipmap generation
        auto upload_format = internal_format;
        // Lets the driver compress plain data while loading. GLES has no generic compressed
        // formats, so the setting has no effect there.
        if (global_settings().compresstex && !global_settings().gfx_usegles) {
            upload_format = generic_compressed_format(internal_format);
        }
        glTexImage2D(target, 0, static_cast<GLint>(upload_format), width, height, 0, data_format, data_type,
                     pixels.data());
        // Drops whatever level count the source reported. This also triggers the mipmap generation
        // below, which the mipmap filter set earlier depends on.
        level_count = 1;
    }
    // generated content is drawn into the texture later
    opaque_alpha = half == nullptr && compressed_block_bytes(internal_format) == 0 && source_type != "make:" &&
                   plain_pixels_opaque();
    // Runs after the upload since it derives the smaller levels from level 0. Data that brought
    // several levels keeps its own.
    if (level_count == 1 && glad_glGenerateMipmap != nullptr) {
        glGenerateMipmap(target);
    }
    return true;
}

bool opengl_texture::plain_pixels_opaque() const {
    if (data_type != GL_UNSIGNED_BYTE) {
        return false;
    }
    switch (data_format) {
    case GL_RGB:
    case GL_BGR:
    case GL_RG:
    case GL_RED:
        return true; // no alpha in the data: it reads 1
    case GL_RGBA:
    case GL_BGRA:
        // Looks at the alpha byte of each four-byte pixel and stops at the first one below 255.
        for (std::size_t at = 3; at < pixels.size(); at += 4) {
            if (pixels[at] != 255) {
                return false;
            }
        }
        return true;
    default:
        return false;
    }
}

void opengl_texture::upload_render_target_storage(gl_enum internal_format) {
    if (data_components == GL_DEPTH_COMPONENT) {
        // Makes shadow samplers return the result of comparing against the stored depth instead of
        // the depth itself.
        glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        float const border[4] = {0.f, 0.f, 0.f, 0.f};
        glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, border);
    }
    auto const multisampled = target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
    if (!multisampled) {
        // multisample targets take no sampler state
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // GL's default minifying filter expects mipmaps. Desktop targets get level 0 alone, and
        // without this change they would count as incomplete when sampled.
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap_s));
        glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap_t));
    }
    // GLES gets immutable storage: size and format are fixed for the life of the GL name, so a
    // resize needs a new texture, as upload_rgb8 does.
    if (global_settings().gfx_usegles) {
        auto const levels = gles_render_target_levels(width, height);
        if (target == GL_TEXTURE_2D && glad_glTexStorage2D != nullptr) {
            glTexStorage2D(target, levels, internal_format, width, height);
        } else if (target == GL_TEXTURE_2D_MULTISAMPLE && glad_glTexStorage2DMultisample != nullptr) {
            glTexStorage2DMultisample(target, samples, internal_format, width, height, GL_FALSE);
        } else if (target == GL_TEXTURE_2D_ARRAY && glad_glTexStorage3D != nullptr) {
            glTexStorage3D(target, levels, internal_format, width, height, layers);
        } else if (target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY && glad_glTexStorage3DMultisample != nullptr) {
            glTexStorage3DMultisample(target, samples, internal_format, width, height, layers, GL_FALSE);
        }
        return;
    }
    switch (target) {
    case GL_TEXTURE_2D:
        // The null pointer allocates storage without copying pixels, so the contents stay
        // undefined until something is drawn. Format and type still have to be a pair GL accepts
        // for the internal format.
        glTexImage2D(target, 0, static_cast<GLint>(internal_format), width, height, 0, data_components,
                     GL_UNSIGNED_SHORT, nullptr);
        break;
    case GL_TEXTURE_2D_MULTISAMPLE:
        glTexImage2DMultisample(target, samples, internal_format, width, height, GL_FALSE);
        break;
    case GL_TEXTURE_2D_ARRAY:
        glTexImage3D(target, 0, static_cast<GLint>(internal_format), width, height, layers, 0, data_components,
                     GL_UNSIGNED_SHORT, nullptr);
        break;
    case GL_TEXTURE_2D_MULTISAMPLE_ARRAY:
        glTexImage3DMultisample(target, samples, internal_format, width, height, layers, GL_FALSE);
        break;
    default:
        break;
    }
}

// Leaves id as it was, so each caller must set it afterwards: -1 lets make_gl_object create a new
// object, 0 marks a failure.
void opengl_texture::delete_gl_name() {
    if (id > 0) {
        auto const gl_name = static_cast<GLuint>(id);
        glDeleteTextures(1, &gl_name);
        note_deleted(gl_name);
    }
}

void opengl_texture::fail_creation() {
    delete_gl_name();
    id = 0;
    // The failed state makes make_gl_object return early from now on, so the same bad data is
    // neither uploaded nor logged again on each bind.
    data_state = 3;
    is_created = false;
    write_log_str("Bad texture: failed to load texture \"" + name + "\"", log_types::texture);
}

bool opengl_texture::make_gl_object(bool make_static) {
    if (data_state != 2 && !is_render_target) {
        return false;
    }
    // An existing object is kept as it is. Changed pixels or sizes reach GL only after the old
    // object has been given up and id is back at -1.
    if (id != -1) {
        return true;
    }
    GLuint gl_name = 0;
    glGenTextures(1, &gl_name);
    id = static_cast<std::int32_t>(gl_name);
    // Binds on whichever unit is active, because the parameter and upload calls below act on the
    // bound texture. The cache has to be told, since that unit's previous texture is displaced.
    glBindTexture(target, gl_name);
    note_direct_bind(gl_name);
    // The letters may stand anywhere in traits and override the wrap modes set before, for render
    // targets too.
    for (auto const trait : traits) {
        if (trait == 's') {
            wrap_s = GL_CLAMP_TO_EDGE;
        } else if (trait == 't') {
            wrap_t = GL_CLAMP_TO_EDGE;
        }
    }
    if (is_render_target) {
        upload_render_target_storage(data_format);
    } else {
        if (target == GL_TEXTURE_CUBE_MAP) {
            glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            set_filtering(target);
            // Replaces the filter set_filtering has just chosen: a cube map with a single level
            // must not ask for mipmaps.
            glTexParameteri(target, GL_TEXTURE_MIN_FILTER, level_count > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
            glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // Limits sampling to the levels the data provides, so 5 stored levels give a maximum
            // of 4. A shorter chain would otherwise leave the texture incomplete.
            glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, level_count - 1);
            glTexParameterf(target, GL_TEXTURE_LOD_BIAS, 0.f);
        } else {
            glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap_s));
            glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap_t));
            set_filtering(GL_TEXTURE_2D);
        }
        // The format is chosen first because under GLES that step may also rewrite pixels and
        // data_format, which the upload then reads.
        if (!upload_pixels(pick_internal_format())) {
            fail_creation();
            return false;
        }
        auto const &settings = global_settings();
        // cube maps and GLES cannot be read back whole, so for them "move" counts as off
        auto const move = settings.gfx_resource_move && target != GL_TEXTURE_CUBE_MAP && !settings.gfx_usegles;
        // With "move" on, the GL copy can be read back at release, so the memory copy can go. With
        // "move" off, it is kept only while sweeping is on, so that a swept texture can be
        // uploaded again.
        if (move || !settings.gfx_resource_sweep) {
            // Swapping with an empty vector returns the memory; clear() would keep the capacity
            // allocated.
            std::vector<std::uint8_t>().swap(pixels);
            data_state = 0;
        }
    }
    // Comes after the GL name exists, because the request carries that name as the place to draw
    // into.
    if (source_type == "make:") {
        request_content();
    }
    is_static = make_static;
    is_created = true;
    return true;
}

// Describes the target and creates it at once. Any earlier GL object must be gone first:
// make_gl_object returns true for an existing one without changing its storage.
bool opengl_texture::setup_render_target(gl_enum internal_format, gl_enum format, int target_width,
                                         int target_height, int target_layers, int target_samples, gl_enum wrap) {
    data_format = internal_format;
    data_components = format;
    width = target_width;
    height = target_height;
    layers = target_layers;
    samples = target_samples;
    wrap_s = wrap_t = wrap;
    level_count = 1;
    is_render_target = true;
    // Without the multisample storage function, a GLES target falls back to one sample, and the
    // choice below then gives a plain target.
    if (global_settings().gfx_usegles && glad_glTexStorage2DMultisample == nullptr) {
        samples = 1;
    }
    if (samples > 1) {
        target = layers < 2 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
    } else {
        // Fewer than two layers gives a plain texture, not an array of one, so shaders must sample
        // it with the matching sampler type.
        target = layers < 2 ? GL_TEXTURE_2D : GL_TEXTURE_2D_ARRAY;
    }
    return make_gl_object(false);
}

bool opengl_texture::upload_rgb8(int rgb_width, int rgb_height, std::uint8_t const *rgb) {
    // A new size needs new storage. Setting id to -1 after the delete is what lets
    // setup_render_target create another object.
    if (id > 0 && (width != rgb_width || height != rgb_height)) {
        delete_gl_name();
        id = -1;
    }
    // One layer and one sample make the target GL_TEXTURE_2D, which the calls below rely on. Later
    // calls of the same size skip this and just replace the pixels.
    if (id <= 0 && !setup_render_target(GL_RGB8, GL_RGB, rgb_width, rgb_height, 1, 1, GL_CLAMP_TO_EDGE)) {
        return false;
    }
    auto const gl_name = static_cast<GLuint>(id);
    glBindTexture(GL_TEXTURE_2D, gl_name);
    note_direct_bind(gl_name);
    // The alignment is global GL state, so the old value is restored after the upload for code
    // that depends on it.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1); // rows of 3 * width bytes
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rgb_width, rgb_height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return true;
}

void opengl_texture::read_back_level_0() {
    auto const gl_name = static_cast<GLuint>(id);
    glBindTexture(target, gl_name);
    note_direct_bind(gl_name);
    GLint compressed = GL_FALSE;
    // Compressed textures are saved in their compressed form, which avoids a second lossy
    // compression and takes less memory than RGBA.
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_COMPRESSED, &compressed);
    if (compressed == GL_TRUE) {
        GLint internal_format = 0;
        GLint size = 0;
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal_format);
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
        // The driver's actual format is stored as the data format. pick_internal_format accepts it
        // even without a table row, as with the sRGB variants.
        data_format = static_cast<gl_enum>(internal_format);
        pixels.resize(static_cast<std::size_t>(std::max(size, 0)));
        glGetCompressedTexImage(target, 0, pixels.data());
    } else {
        // Plain textures come back as RGBA whatever they were loaded as; channels the texture
        // lacks are filled in by GL, with alpha as 255.
        data_format = GL_RGBA;
        data_type = GL_UNSIGNED_BYTE;
        pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // Only level 0 was saved, so the next upload has to generate the smaller levels again. The
    // ready state below is what allows that upload.
    level_count = 1;
    data_state = 2;
}

void opengl_texture::release_gl_object() {
    // Static textures keep their GL object here, and there is nothing to give up when none was
    // made.
    if (id == -1 || is_static) {
        return;
    }
    auto const &settings = global_settings();
    // a cube map kept its data; GLES kept it too and cannot read back
    auto const can_save = !is_render_target && target != GL_TEXTURE_CUBE_MAP && !settings.gfx_usegles;
    // Saving must come before the delete, while the GL copy still exists.
    if (id > 0 && settings.gfx_resource_move && can_save) {
        if (source_type == "make:") {
            // Generated content is not read back. The texture returns to the placeholder, and
            // creating it again sends a new content request.
            fill_placeholder();
        } else {
            read_back_level_0();
        }
    }
    delete_gl_name();
    // An id of 0 is left alone, so a texture whose data failed stays marked as failed instead of
    // looking merely unloaded.
    if (id > 0) {
        id = -1;
    }
    is_created = false;
}

// Takes the screen from the part of the name before the first '?' and the values from the part
// after the last one. A name with a single piece uses that piece for both.
python_render_request opengl_texture::build_content_request() const {
    auto const pieces = split_string(name, '?');
    python_render_request request;
    request.screen = pieces.empty() ? std::string() : to_lower_copy(pieces.front());
    request.values = std::make_unique<python_value_set>(pieces.empty() ? std::string() : pieces.back());
    request.target = std::make_shared<python_rt>();
    // Copies the number as it is now, so the request must be built after the GL object and does
    // not follow a later re-creation.
    request.target->texture_name = static_cast<std::uint32_t>(id);
    return request;
}

void opengl_texture::request_content() { global_application().request_screen_render(build_content_request()); }
