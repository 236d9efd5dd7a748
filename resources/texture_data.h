// The decoded picture the texture readers fill, and the byte sources they read from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Size of one kept mipmap level of one face.
struct texture_level {
    int width = 0;
    int height = 0;
    std::size_t byte_size = 0;
};

// What a reader hands to the upload. Formats are GL enum values; the readers make no GL calls.
struct texture_data {
    enum state : int { none = 0, loading = 1, ready = 2, failed = 3 };

    // Levels largest first, one after another; cube maps hold face after face, each with
    // all its levels, in the order +X, -X, +Y, -Y, +Z, -Z.
    std::vector<std::uint8_t> pixels;
    int width = 0;  // of the first level held
    int height = 0;
    int level_count = 0;
    std::vector<texture_level> levels; // one face's levels, level_count entries
    unsigned int data_format = 0;      // GL_RGB, GL_RGBA, GL_BGRA, or a compressed or half-float format
    unsigned int data_components = 0;  // GL_RED, GL_RG, GL_RGB, GL_RGBA; 0 for half-float and BPTC data
    unsigned int target = 0x0DE1;      // GL_TEXTURE_2D, or GL_TEXTURE_CUBE_MAP (0x8513)
    int face_count = 1;                // 6 for cube maps
    bool is_half_float = false;        // data_format is GL_RGBA16F or GL_RG16F
    bool is_placeholder = false;
    int data_state = none;
    bool has_alpha = false; // data_components is GL_RGBA
    int size_kb = 0;        // pixels' byte size >> 10

    bool is_cube_map() const { return face_count == 6; }
};

// A readable run of bytes of known length: a file or a memory buffer.
class texture_byte_source {
public:
    virtual ~texture_byte_source() = default;

    virtual std::size_t size() const = 0;
    virtual std::size_t position() const = 0;
    // False (position unchanged) past the end.
    virtual bool seek(std::size_t offset) = 0;
    // Copies up to count bytes; returns how many were copied.
    virtual std::size_t read(void *destination, std::size_t count) = 0;

    // The whole source as one block in memory, when it is one; readers then decode in place.
    virtual std::uint8_t const *contiguous_bytes() const { return nullptr; }

    std::size_t remaining() const { return size() - position(); }
    // All of count bytes or false; on false the position is unspecified.
    bool read_exact(void *destination, std::size_t count) {
        return count <= remaining() && read(destination, count) == count;
    }
    bool skip(std::size_t count) { return count <= remaining() && seek(position() + count); }
};

// A borrowed buffer; the bytes must outlive the source.
class memory_byte_source final : public texture_byte_source {
public:
    memory_byte_source(void const *bytes, std::size_t size);

    std::size_t size() const override { return size_; }
    std::size_t position() const override { return position_; }
    bool seek(std::size_t offset) override;
    std::size_t read(void *destination, std::size_t count) override;
    std::uint8_t const *contiguous_bytes() const override { return bytes_; }

private:
    std::uint8_t const *bytes_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// A data file opened through the file resolver as a content path.
class file_byte_source final : public texture_byte_source {
public:
    explicit file_byte_source(std::string const &path);
    ~file_byte_source() override;
    file_byte_source(file_byte_source const &) = delete;
    file_byte_source &operator=(file_byte_source const &) = delete;

    bool is_open() const { return file_ != nullptr; }
    std::size_t size() const override { return size_; }
    std::size_t position() const override { return position_; }
    bool seek(std::size_t offset) override;
    std::size_t read(void *destination, std::size_t count) override;

private:
    std::FILE *file_ = nullptr;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
};
