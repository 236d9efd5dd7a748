// TModel3d: one loaded 3-D model, its sub-model tree, shared tables, geometry bank and smoke sources.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "gfx/geometry_ref.h"
#include "gfx/mesh_vertex.h"
#include "resources/submodel.h"

class cParser;

namespace model_flags {
constexpr std::uint32_t node_by_node = 0x200; // the tree is owned through its root
constexpr std::uint32_t prepared = 0x8000;
} // namespace model_flags

// The "convertmodels" bits.
namespace convert_models {
constexpr int write_binary = 1;
constexpr int bake_leaf_matrices = 2;
constexpr int group_top_level = 4;
constexpr int full_vertices = 8;
constexpr int strip_pass_bits = 16;
} // namespace convert_models

class TModel3d {
public:
    TModel3d() = default;
    ~TModel3d();
    TModel3d(TModel3d const &) = delete;
    TModel3d &operator=(TModel3d const &) = delete;

    // name: the path without extension. True when the model has a root and nodes.
    // Errors raised by the binary reader pass to the caller.
    bool ReadModelFile(std::string const &name, bool dynamic);
    // Once; later calls do nothing.
    void PrepareForUse();
    TSubModel *AddSubModelFromMesh(std::string const &name, std::string const &parent_name,
                                   gfx::vertex_list const &vertices, gfx::index_list const &indices);
    // parent_name null: no parent; empty: the root. Returns the parent found, or null.
    TSubModel *AttachSubModel(char const *parent_name, TSubModel *node);
    // Empty name: the root.
    TSubModel *FindSubModel(std::string const &name);

    // The text form: a file path (with its ".t3d"), or an open parser over any text.
    void ReadTextModel(std::string const &path, bool dynamic);
    void ReadTextModel(cParser &parser, std::string const &path, bool dynamic);

    // Binary model form (model_e3d.cpp)
    // Errors in the structure raise std::runtime_error.
    void ReadBinaryModel(std::string const &path, bool dynamic);
    // Reads the main chunk's payload from the stream's position and finishes the nodes.
    void ReadE3dChunks(std::istream &stream, std::uint32_t payload_length, bool dynamic);
    // The same over the main chunk's payload in memory.
    void ReadE3dChunks(std::span<std::byte const> payload, bool dynamic);
    // Writes path + ".tmp" and renames it over path after a clean close; false (and reported) otherwise.
    bool WriteBinaryModel(std::string const &path);

    TSubModel *root = nullptr; // first top-level node; the others are its following siblings
    std::uint32_t flags = 0;
    gfx::geometry_ref geometry_bank;
    std::int32_t total_index_count = 0;
    std::int32_t total_vertex_count = 0;
    std::vector<std::string> material_names; // binary files: the "TEX" table
    std::vector<std::string> submodel_names; // binary files: the "NAM" table
    std::vector<glm::mat4> matrices;         // binary files: the "TRA" table; nodes point into it
    std::int32_t node_count = 0;
    std::string pending_binary_path; // empty: nothing to write
    std::string model_name;
    // What the model's text nodes show: the text of the instance that was prepared for drawing last.
    std::string display_text;
    smoke_point_list smoke_sources;
    // Binary files: every node, the root first.
    std::unique_ptr<TSubModel[]> node_array;
    std::int32_t node_array_size = 0;

private:
    void DestroyTree();
    void GroupTopLevel();
};

// Exact comparison; -0.0 equals 0, NaN never matches.
bool is_identity_matrix(glm::mat4 const &matrix);
// "x, y, z", two decimals each.
std::string format_scale_factors(glm::vec3 const &factors);
// The lengths of the first three columns.
glm::vec3 matrix_scale_factors(glm::mat4 const &matrix);
