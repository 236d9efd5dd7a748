// TGA reader: true-colour raw and run-length pictures as bottom-up BGRA, halved to the size limit.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "core/logs.h"
#include "resources/texture_reader_common.h"
#include "resources/texture_readers.h"

namespace {

using namespace texture_reading;
namespace fmt = texture_formats;

constexpr std::size_t header_size = 18;
constexpr std::size_t max_packet_pixels = 128;

// One file pixel of 1, 3 or 4 bytes as B, G, R, A.
inline void expand_pixel(std::uint8_t const *in, std::size_t pixel_bytes, std::uint8_t *out) {
    if (pixel_bytes == 4) {
        std::memcpy(out, in, 4);
    } else if (pixel_bytes == 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 255;
    } else {
        out[0] = out[1] = out[2] = in[0];
        out[3] = 255;
    }
}

void expand_raw(std::uint8_t const *in, std::size_t pixel_bytes, std::size_t count, std::uint8_t *out) {
    if (pixel_bytes == 4) {
        std::memcpy(out, in, count * 4);
        return;
    }
    for (std::size_t pixel = 0; pixel < count; ++pixel) {
        expand_pixel(in + pixel * pixel_bytes, pixel_bytes, out + pixel * 4);
    }
}

inline std::uint32_t quarter_bytes(std::uint8_t const *at) {
    // Each byte shifted right by 2 stays below 64, so sums of four never carry into the next byte.
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return (value >> 2) & 0x3F3F3F3Fu;
}

// The first 2 x 2 halving, fed one bottom-up row at a time, so the full-size picture is never
// held in memory. Rows come in pairs in reading order; an odd row without a partner is dropped.
class streaming_halver {
public:
    streaming_halver(std::vector<std::uint8_t> &output, std::size_t width, std::size_t height)
        : output_(output), out_width_(width / 2), out_height_(height / 2), sums_(out_width_) {
        output_.resize(out_width_ * out_height_ * 4);
    }

    void feed(std::uint8_t const *row, std::size_t bottom_up_index) {
        auto const out_row = bottom_up_index / 2;
        if (out_row >= out_height_) {
            return;
        }
        if (!pending_) {
            for (std::size_t x = 0; x < out_width_; ++x) {
                sums_[x] = quarter_bytes(row + 8 * x) + quarter_bytes(row + 8 * x + 4);
            }
            pending_ = true;
            return;
        }
        auto *out = output_.data() + out_row * out_width_ * 4;
        for (std::size_t x = 0; x < out_width_; ++x) {
            std::uint32_t const sum = sums_[x] + quarter_bytes(row + 8 * x) + quarter_bytes(row + 8 * x + 4);
            std::memcpy(out + 4 * x, &sum, 4);
        }
        pending_ = false;
    }

private:
    std::vector<std::uint8_t> &output_;
    std::size_t out_width_;
    std::size_t out_height_;
    std::vector<std::uint32_t> sums_;
    bool pending_ = false;
};

// Hands out room for decoded pixels row by row, in bottom-up order (the last row first for a
// top-left origin), so no reversal pass is needed. Rows go straight into the picture, or through
// a one-row buffer into the first halving.
class row_writer {
public:
    row_writer(std::vector<std::uint8_t> &pixels, std::size_t width, std::size_t height, bool top_down,
               streaming_halver *halver)
        : pixels_(pixels.data()), width_(width), height_(height), top_down_(top_down), halver_(halver) {
        if (halver_ != nullptr) {
            row_buffer_.resize(width * 4);
        }
        row_ = row_start(0);
    }

    std::size_t room() const { return x_ == width_ ? width_ : width_ - x_; }

    // Space for count pixels (at most room()) in the current row. A row goes on to the halving
    // only once the next one starts or finish() is called, when its pixels have been written.
    std::uint8_t *take(std::size_t count) {
        if (x_ == width_) {
            next_row();
        }
        auto *out = row_ + x_ * 4;
        x_ += count;
        return out;
    }

    void finish() {
        if (x_ == width_) {
            next_row();
        }
    }

private:
    void next_row() {
        if (halver_ != nullptr) {
            halver_->feed(row_buffer_.data(), bottom_up_index(y_));
        }
        x_ = 0;
        if (++y_ < height_) {
            row_ = row_start(y_);
        }
    }

    std::size_t bottom_up_index(std::size_t y) const { return top_down_ ? height_ - 1 - y : y; }
    std::uint8_t *row_start(std::size_t y) {
        return halver_ != nullptr ? row_buffer_.data() : pixels_ + bottom_up_index(y) * width_ * 4;
    }

    std::uint8_t *pixels_;
    std::size_t width_;
    std::size_t height_;
    bool top_down_;
    streaming_halver *halver_;
    std::vector<std::uint8_t> row_buffer_;
    std::size_t x_ = 0;
    std::size_t y_ = 0;
    std::uint8_t *row_ = nullptr;
};

void decode_raw(std::uint8_t const *in, std::size_t pixel_bytes, std::size_t width, std::size_t height,
                row_writer &out) {
    for (std::size_t y = 0; y < height; ++y) {
        expand_raw(in + y * width * pixel_bytes, pixel_bytes, width, out.take(width));
    }
}

// Packets until count pixels are written; a packet running past them is cut. False when the
// data ends first.
bool decode_run_length(std::uint8_t const *in, std::size_t size, std::size_t pixel_bytes, std::size_t count,
                       row_writer &out) {
    std::size_t read = 0;
    std::size_t written = 0;
    while (written < count) {
        if (read >= size) {
            return false;
        }
        auto const packet = in[read++];
        auto run = std::min<std::size_t>((packet & 0x7F) + 1, count - written);
        written += run;
        if (packet < 0x80) {
            if (size - read < run * pixel_bytes) {
                return false;
            }
            while (run > 0) {
                auto const part = std::min(run, out.room());
                expand_raw(in + read, pixel_bytes, part, out.take(part));
                read += part * pixel_bytes;
                run -= part;
            }
        } else {
            if (size - read < pixel_bytes) {
                return false;
            }
            std::uint8_t pixel[4];
            expand_pixel(in + read, pixel_bytes, pixel);
            read += pixel_bytes;
            while (run > 0) {
                auto const part = std::min(run, out.room());
                auto *target = out.take(part);
                for (std::size_t i = 0; i < part; ++i) {
                    std::memcpy(target + i * 4, pixel, 4);
                }
                run -= part;
            }
        }
    }
    return true;
}

// 2 x 2 box filter in place; each byte is divided by 4 before the sum, so four 255s give 252.
// An odd last column or row is dropped; input rows keep the full width.
void halve(std::vector<std::uint8_t> &pixels, std::size_t width, std::size_t height) {
    auto const out_width = width / 2;
    auto const out_height = height / 2;
    auto const row = width * 4;
    auto *data = pixels.data();
    for (std::size_t y = 0; y < out_height; ++y) {
        auto const *upper = data + 2 * y * row;
        auto const *lower = upper + row;
        auto *out = data + y * out_width * 4;
        for (std::size_t x = 0; x < out_width; ++x) {
            auto const in = 8 * x;
            std::uint32_t const sum = quarter_bytes(upper + in) + quarter_bytes(upper + in + 4) +
                                      quarter_bytes(lower + in) + quarter_bytes(lower + in + 4);
            std::memcpy(out + 4 * x, &sum, 4);
        }
    }
    pixels.resize(out_width * out_height * 4);
}

} // namespace

bool read_tga(texture_byte_source &source, std::string const &name, int size_limit, texture_data &data) {
    reset(data);
    std::array<std::uint8_t, header_size> header{};
    if (!source.read_exact(header.data(), header_size) || !source.skip(header[0])) {
        return fail_malformed(name, data);
    }
    auto const image_type = header[2];
    std::size_t width = load_u16(header.data() + 12);
    std::size_t height = load_u16(header.data() + 14);
    std::size_t const pixel_bytes = header[16] / 8;
    bool const top_left_origin = (header[17] & 0x20) != 0;
    if (width == 0 || height == 0 || (pixel_bytes != 1 && pixel_bytes != 3 && pixel_bytes != 4) ||
        (image_type != 2 && image_type != 10)) {
        return fail_quietly(data);
    }
    if (width > max_decoded_side || height > max_decoded_side) {
        return fail_malformed(name, data);
    }
    auto const count = width * height;
    // A run-length packet covers at most 128 pixels, so a file too short even for that is refused
    // before the picture is allocated.
    auto const least_bytes =
        image_type == 2 ? count * pixel_bytes : (count + max_packet_pixels - 1) / max_packet_pixels * (1 + pixel_bytes);
    if (source.remaining() < least_bytes) {
        return fail_malformed(name, data);
    }
    std::vector<std::uint8_t> copy;
    auto const *in = source.contiguous_bytes();
    auto const in_size = source.remaining();
    if (in != nullptr) {
        in += source.position();
    } else {
        copy = read_rest(source);
        in = copy.data();
    }
    auto const limit = static_cast<std::size_t>(std::max(size_limit, 0));
    auto const too_large = [&] { return (width > limit || height > limit) && width >= 2 && height >= 2; };
    // A picture that will be halved goes through the first halving while it is decoded.
    bool const halve_while_decoding = too_large();
    std::optional<streaming_halver> halver;
    if (halve_while_decoding) {
        halver.emplace(data.pixels, width, height);
    } else {
        data.pixels.resize(count * 4);
    }
    row_writer out(data.pixels, width, height, top_left_origin, halver ? &*halver : nullptr);
    if (image_type == 2) {
        decode_raw(in, pixel_bytes, width, height, out);
    } else if (!decode_run_length(in, in_size, pixel_bytes, count, out)) {
        return fail_malformed(name, data);
    }
    out.finish();
    if (halve_while_decoding) {
        write_log_str("Texture pixelcount exceeds specified limits, downsampling data", log_types::generic);
        width /= 2;
        height /= 2;
    }
    while (too_large()) {
        write_log_str("Texture pixelcount exceeds specified limits, downsampling data", log_types::generic);
        halve(data.pixels, width, height);
        width /= 2;
        height /= 2;
    }
    if (width > limit || height > limit) {
        return fail_quietly(data);
    }
    data.pixels.shrink_to_fit();
    data.width = static_cast<int>(width);
    data.height = static_cast<int>(height);
    return finish_single_level(data, fmt::bgra, pixel_bytes == 4 ? fmt::rgba : fmt::rgb);
}
