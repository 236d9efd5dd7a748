// Binary model fixtures: chunk and record builders, and a walker over a written file's chunks.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "gfx/mesh_vertex.h"

namespace model_formats_testing {

// Builds binary model files in memory, byte by byte, and takes written ones apart again. Values
// are appended as raw bytes, payloads are wrapped into chunks with an identifier and a length, and
// one main chunk encloses them all. The reading half walks the same layout and hands out offsets,
// from which single values can be loaded. Numbers keep the byte order of the machine, and a
// value's type fixes its width in the file, so it has to be chosen with care.
template <typename Value> void append(std::string &bytes, Value value) {
    char raw[sizeof(Value)];
    std::memcpy(raw, &value, sizeof(Value));
    bytes.append(raw, sizeof(Value));
}

// Copies instead of casting the pointer, since the offset need not be aligned for the type. The
// caller must make sure that the whole value lies within the string.
template <typename Value> Value load(std::string const &bytes, std::size_t offset) {
    Value value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(Value));
    return value;
}

// A chunk: four identifier characters, the whole length, the payload.
inline std::string chunk(std::string const &id, std::string const &payload) {
    std::string bytes = id.substr(0, 4);
    // The length counts the eight bytes of the header too: a payload of 5 bytes gives 13.
    append(bytes, static_cast<std::uint32_t>(payload.size() + 8));
    return bytes + payload;
}

// A whole file: the main chunk around the given sub-chunks.
inline std::string e3d_file(std::string const &chunks) { return chunk("E3D0", chunks); }

// One sub-model record with the writer's defaults for the fields a test leaves alone.
struct record {
    // The index fields default to -1, which no entry can have.
    std::int32_t next = -1;
    std::int32_t child = -1;
    std::int32_t type = 256;
    std::int32_t name = -1;
    std::int32_t animation = 0;
    std::uint32_t flags = 0;
    std::int32_t matrix = -1;
    std::int32_t vertex_count = 0;
    std::int32_t first_vertex = 0;
    std::int32_t material = 0;
    float light_threshold = -1.f;
    glm::vec4 ambient{1.f};
    glm::vec4 diffuse{1.f};
    glm::vec4 specular{0.f, 0.f, 0.f, 1.f};
    glm::vec4 emission{1.f};
    float cone_falloff = 0.5f;
    float cone_hotspot = 0.3f;
    std::int32_t index_count = 0;
    std::int32_t first_index = 0;

    // The record padded (with `filler` bytes) to its size.
    std::string bytes(std::size_t size = 256, char filler = '\0') const {
        std::string out;
        // The order of these appends is the layout of the record; fields without a member are
        // written as constants in their places.
        for (std::int32_t v : {next, child, type, name, animation}) {
            append(out, v);
        }
        append(out, flags);
        for (std::int32_t v : {matrix, vertex_count, first_vertex, material}) {
            append(out, v);
        }
        append(out, 1.f);
        append(out, light_threshold);
        for (auto const &colour : {ambient, diffuse, specular, emission}) {
            for (int i = 0; i < 4; ++i) {
                append(out, colour[i]);
            }
        }
        for (float v : {0.f, 1e8f, 0.f, 40.f, 80.f}) {
            append(out, v);
        }
        append(out, std::uint32_t{0});
        append(out, std::int32_t{0});
        for (float v : {100.f, cone_falloff, cone_hotspot, 0.f}) {
            append(out, v);
        }
        append(out, index_count);
        append(out, first_index);
        // The fields take up 164 bytes, so the default size adds 92 bytes of filler. A smaller
        // size cuts the record off: 160 would lose the first index.
        out.resize(size, filler);
        return out;
    }
};

inline std::string sub0(std::vector<record> const &records) {
    std::string payload;
    for (auto const &r : records) {
        payload += r.bytes();
    }
    return chunk("SUB0", payload);
}

inline std::string tra0(std::vector<glm::mat4> const &matrices) {
    std::string payload;
    for (auto const &m : matrices) {
        // Written column by column, 64 bytes for each matrix.
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                append(payload, m[c][r]);
            }
        }
    }
    return chunk("TRA0", payload);
}

// Zero-terminated names.
inline std::string names_chunk(std::string const &id, std::vector<std::string> const &names) {
    std::string payload;
    for (auto const &name : names) {
        payload += name;
        // The terminator is added even for an empty name, which therefore still takes up one byte
        // and keeps its place in the list.
        payload.push_back('\0');
    }
    return chunk(id, payload);
}

// Vertices in the full form, with or without tangents (VNT2 / VNT0).
inline std::string vnt_full(gfx::vertex_list const &vertices, bool with_tangent) {
    std::vector<std::byte> raw;
    for (auto const &v : vertices) {
        v.write_full(raw, with_tangent);
    }
    return chunk(with_tangent ? "VNT2" : "VNT0", std::string(reinterpret_cast<char const *>(raw.data()), raw.size()));
}

inline std::string idx(int width, std::vector<std::uint32_t> const &indices) {
    std::string payload;
    for (auto const index : indices) {
        // Takes the low bytes of the index, which come first on a little-endian machine. The width
        // must not exceed 4, and a value too large for it is cut: 300 in one byte becomes 44.
        payload.append(reinterpret_cast<char const *>(&index), static_cast<std::size_t>(width));
    }
    return chunk("IDX" + std::to_string(width), payload);
}

// A triangle facing +z.
inline gfx::vertex_list triangle() {
    // The corners run counter-clockwise seen from +z, in agreement with the normals set below.
    gfx::vertex_list vertices(3);
    vertices[0].position = {0.f, 0.f, 0.f};
    vertices[1].position = {1.f, 0.f, 0.f};
    vertices[2].position = {0.f, 1.f, 0.f};
    vertices[1].texture = {1.f, 0.f};
    vertices[2].texture = {0.f, 1.f};
    for (auto &v : vertices) {
        v.normal = {0.f, 0.f, 1.f};
    }
    return vertices;
}

// The sub-chunks of a whole file: identifier, payload offset and payload size.
struct chunk_view {
    std::string id;
    std::size_t payload = 0;
    std::size_t size = 0;
};

inline std::vector<chunk_view> sub_chunks(std::string const &file) {
    std::vector<chunk_view> chunks;
    // Skips the header of the main chunk.
    std::size_t at = 8;
    while (at + 8 <= file.size()) {
        auto const length = load<std::uint32_t>(file, at + 4);
        // A length below the header's own size would wrap around in the subtraction below, and a
        // zero would keep the walk in place forever.
        if (length < 8) {
            break;
        }
        chunks.push_back({file.substr(at, 4), at + 8, length - 8});
        at += length;
    }
    return chunks;
}

// Returns the first match, so "VNT" finds either vertex form. The pointer leads into the given
// list and is valid only as long as that list lives unchanged; null means no match.
inline chunk_view const *find_chunk(std::vector<chunk_view> const &chunks, std::string const &prefix) {
    for (auto const &c : chunks) {
        if (c.id.starts_with(prefix)) {
            return &c;
        }
    }
    return nullptr;
}

} // namespace model_formats_testing
