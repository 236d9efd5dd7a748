// The whole texture read: placeholder or reader by source type, size warnings, failure line.
#include "resources/texture_readers.h"

#include "core/logs.h"
#include "core/settings.h"
#include "resources/texture_reader_common.h"

namespace texture_reading {

// Runs a texture load from the first state check to the final bookkeeping, and holds the helpers
// the readers share. read_texture_data moves the state to loading, picks a reader by source type
// and hands the outcome to finish_ready or finish_failed. A reader such as read_tex calls reset
// first, which leaves data_state alone, and ends in finish_single_level or a fail helper. For file
// source types a failed state sticks: later calls return false without opening the file again.
void reset(texture_data &data) {
    data.pixels.clear();
    data.levels.clear();
    data.width = data.height = data.level_count = 0;
    data.data_format = data.data_components = 0;
    data.target = texture_formats::texture_2d;
    data.face_count = 1;
    data.is_half_float = false;
    data.is_placeholder = false;
    data.has_alpha = false;
    data.size_kb = 0;
}

// clear() keeps the capacity, so shrink_to_fit follows to ask for the pixel memory back. Width,
// height and formats keep what the reader had set; data_state is what tells that they don't count.
bool fail_quietly(texture_data &data) {
    data.pixels.clear();
    data.pixels.shrink_to_fit();
    data.levels.clear();
    data.data_state = texture_data::failed;
    return false;
}

bool fail_malformed(std::string const &name, texture_data &data) {
    write_log_str("Bad texture: file \"" + name + "\" is malformed and holds no texture data.", log_types::texture);
    return fail_quietly(data);
}

bool fail_no_fitting_level(std::string const &name, texture_data &data) {
    write_log_str("Texture \"" + name + "\" has no mipmaps which can fit currently set texture pixelcount limits.",
                  log_types::generic);
    return fail_quietly(data);
}

// The width, height and pixels must be final before this call, because the level entry is built
// from them: 4 x 4 RGBA gives {4, 4, 64}.
bool finish_single_level(texture_data &data, unsigned int format, unsigned int components) {
    data.level_count = 1;
    data.levels = {{data.width, data.height, data.pixels.size()}};
    data.data_format = format;
    data.data_components = components;
    data.data_state = texture_data::ready;
    return true;
}

// Reads from the current position to the end. A short read gives an empty vector, never a partly
// filled one.
std::vector<std::uint8_t> read_rest(texture_byte_source &source) {
    std::vector<std::uint8_t> bytes(source.remaining());
    if (!bytes.empty() && !source.read_exact(bytes.data(), bytes.size())) {
        bytes.clear();
    }
    return bytes;
}

// Assembles the value low byte first whatever the host's byte order: 0, 1, 0, 0 gives 256. Each
// byte is widened to unsigned before its shift, so a top byte of 128 or more doesn't reach the
// sign bit of an int.
std::uint32_t load_u32(std::uint8_t const *bytes) {
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
           (std::uint32_t{bytes[3]} << 24);
}

std::uint16_t load_u16(std::uint8_t const *bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

} // namespace texture_reading

namespace {

using reader_function = bool (*)(texture_byte_source &, std::string const &, int, texture_data &);

// The match is exact and case-sensitive, so ".PNG" gives null, which both read functions turn into
// a failed load.
reader_function reader_for(std::string const &source_type) {
    if (source_type == ".dds") {
        return read_dds;
    }
    if (source_type == ".tga") {
        return read_tga;
    }
    if (source_type == ".png") {
        return read_png;
    }
    if (source_type == ".ktx") {
        return read_ktx;
    }
    if (source_type == ".bmp" || source_type == ".jpg") {
        return read_stb_image;
    }
    if (source_type == ".tex") {
        return read_tex;
    }
    return nullptr;
}

bool is_generated(std::string const &source_type) {
    return source_type == "make:" || source_type == "internalsrc:";
}

// Sides 1, 2, 4 ... 16384; anything larger always counts as not a power of two.
bool is_power_of_two_side(int side) {
    for (int power = 1; power <= 16384; power *= 2) {
        if (side == power) {
            return true;
        }
    }
    return false;
}

// Runs only after pixels, sides and data_components are set. The warnings change nothing in the
// data.
void finish_ready(std::string const &name, texture_data &data) {
    if (name != "logo" && (!is_power_of_two_side(data.width) || !is_power_of_two_side(data.height))) {
        write_log_str("Warning: dimensions of texture \"" + name + "\" aren't powers of 2", log_types::texture);
    }
    if (data.width % 4 != 0 || data.height % 4 != 0) {
        write_log_str("Warning: dimensions of texture \"" + name + "\" aren't multiples of 4", log_types::texture);
    }
    // The components decide, not the pixel format, so a JPEG stored as RGBA still counts as having
    // no alpha.
    data.has_alpha = data.data_components == texture_formats::rgba;
    // Rounds down to whole kilobytes: 65536 bytes give 64, and the 12-byte placeholder gives 0.
    data.size_kb = static_cast<int>(data.pixels.size() >> 10);
}

// Sets the state itself because an unknown source type or an unopened file gets here without any
// reader having run.
bool finish_failed(std::string const &name, texture_data &data) {
    data.data_state = texture_data::failed;
    report_error("Bad texture: failed to load texture \"" + name + "\"", log_types::generic);
    return false;
}

bool start_read(std::string const &name, texture_data &data) {
    if (data.data_state == texture_data::ready || data.data_state == texture_data::failed) {
        return false;
    }
    write_log_str("Loading texture data from \"" + name + "\"", log_types::texture);
    data.data_state = texture_data::loading;
    return true;
}

} // namespace

void fill_placeholder(texture_data &data) {
    // Must come first, since it clears is_placeholder and the levels set below.
    texture_reading::reset(data);
    data.width = data.height = 2;
    data.pixels.assign(12, 192);
    data.level_count = 1;
    data.levels = {{2, 2, 12}};
    data.data_format = data.data_components = texture_formats::rgb;
    data.data_state = texture_data::ready;
    data.is_placeholder = true;
}

bool read_texture_data(std::string const &name, std::string const &source_type, texture_data &data) {
    if (data.data_state == texture_data::ready) {
        return true;
    }
    // Generated types skip start_read, so even data marked failed becomes a ready placeholder.
    if (is_generated(source_type)) {
        fill_placeholder(data);
        finish_ready(name, data);
        return true;
    }
    if (!start_read(name, data)) {
        return false;
    }
    auto const reader = reader_for(source_type);
    if (reader == nullptr) {
        return finish_failed(name, data);
    }
    file_byte_source source(name + source_type);
    // The open test comes first, so a reader never runs on a file that failed to open.
    if (!source.is_open() || !reader(source, name, global_settings().current_max_texture_size, data)) {
        return finish_failed(name, data);
    }
    finish_ready(name, data);
    return true;
}

// There is no placeholder branch here: reader_for returns null for generated types, and the read
// ends as failed.
bool read_texture_data(std::string const &name, std::string const &source_type, texture_byte_source &source,
                       int size_limit, texture_data &data) {
    if (data.data_state == texture_data::ready) {
        return true;
    }
    if (!start_read(name, data)) {
        return false;
    }
    auto const reader = reader_for(source_type);
    if (reader == nullptr || !reader(source, name, size_limit, data)) {
        return finish_failed(name, data);
    }
    finish_ready(name, data);
    return true;
}
