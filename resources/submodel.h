// TSubModel: one node of a 3-D model's tree, with its kinds, flags, animation modes, setters and queries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "gfx/geometry_ref.h"
#include "gfx/mesh_vertex.h"
#include "resources/resource_refs.h"

class cParser;
namespace gl {
class query;
}

// Node kinds; they double as the primitive type handed to the renderer (0 points, 4 triangles).
namespace submodel_kind {
constexpr int point = 0;
constexpr int mesh = 4;
constexpr int transform = 256;
constexpr int free_spotlight = 257;
constexpr int stars = 258;
constexpr int text = 259;
} // namespace submodel_kind

namespace submodel_flags {
constexpr std::uint32_t skin_passes = 0x0f;   // translucent node drawn with replaceable skin 1..4
constexpr std::uint32_t opaque = 0x10;
constexpr std::uint32_t translucent = 0x20;
constexpr std::uint32_t pass_bits = 0x3f;
constexpr std::uint32_t material_change = 0x80;
constexpr std::uint32_t node_by_node = 0x200;
constexpr std::uint32_t animated = 0x4000;
constexpr std::uint32_t transformed = 0x8000;
} // namespace submodel_flags

// Stored and in-force animation modes.
namespace submodel_animation {
constexpr int none = 0;
constexpr int axis_rotation = 1;
constexpr int euler_rotation = 2;
constexpr int offset = 3;
constexpr int seconds_jump = 4;
constexpr int minutes_jump = 5;
constexpr int hours_jump = 6;
constexpr int hours24_jump = 7;
constexpr int seconds = 8;
constexpr int minutes = 9;
constexpr int hours = 10;
constexpr int hours24 = 11;
constexpr int billboard = 12;
constexpr int wind = 13;
constexpr int sky = 14;
constexpr int digital = 15;
constexpr int digiclk = 16;
constexpr int matrix = 17;
constexpr int other = 18;
} // namespace submodel_animation

// Deeper trees are refused (binary) or cut back to the top level (text), so walks stay shallow.
constexpr int submodel_depth_limit = 256;

struct smoke_point {
    std::string name;
    glm::vec3 position{0.f};
};
using smoke_point_list = std::vector<smoke_point>;

class TSubModel {
public:
    TSubModel() = default;
    // Frees only what the node itself owns; the links are freed by the model's tree walk.
    ~TSubModel();
    TSubModel(TSubModel const &) = delete;
    TSubModel &operator=(TSubModel const &) = delete;

    // Tree queries.
    int NumberOfChildren() const;
    // The first node in search order from here whose material is skin 4; glows: its threshold isn't -1.
    std::pair<bool, TSubModel *> FindSkin4User();
    glm::vec3 GeometryCentre(float radius) const;
    float HighestPoint(glm::mat4 const &transform) const;
    void AccumulatedMatrix(glm::mat4 &result) const;
    std::optional<glm::vec3> GetSpotlightColor(bool search) const;
    // The node's own vertices, or the renderer's copy once uploaded.
    gfx::vertex_list const &GeometryVertices() const;
    // Search order: the node, its following siblings with their subtrees, then its first child's subtree.
    // A node with an empty name never matches; the comparison ignores case.
    TSubModel *FindByName(std::string const &name);
    // Levels above this node (a top-level node has depth 0).
    int Depth() const;
    // A text node's child drawn for a character: the last child whose name begins with it, or null.
    // The table is built from the children on the first call.
    TSubModel *Glyph(unsigned char code);

    // Setters; each takes the current animation owner of the settings.
    void SetAxisRotation(glm::vec3 const &axis, float angle);
    void SetEulerRotation(glm::dvec3 const &angles);
    void SetOffset(glm::vec3 const &offset);
    void SetOffsetDouble(glm::dvec3 const &offset);
    void SetMatrixAnimation(glm::mat4 const &matrix);
    // A node without a matrix, or one sharing a table entry, gets its own copy first.
    void OverwriteMatrix(glm::mat4 const &matrix);
    material_ref AssignMaterialByName(std::string const &name);

    // Subtree setters: the node, with siblings its following siblings, with children every
    // descendant of each node so visited.
    void SetSpotlightColor(glm::vec3 const &colour, bool with_children, bool with_siblings);
    void SetDiffuseColor(glm::vec4 const &colour, bool with_children, bool with_siblings);
    void SetGlowThreshold(float threshold, bool with_children, bool with_siblings);
    void SetEmissionLevel(float level, bool with_children, bool with_siblings);

    // Animation.
    void ApplyAnimation(glm::mat4 &matrix, int mode);
    void ApplyAnimationToStack(int mode);

    // Loading and preparation.
    // Reads one text block into this fresh node (parent already set); (index count, vertex count).
    std::pair<int, int> ReadTextBlock(cParser &parser, bool dynamic);
    // Puts node, with the siblings it already has, in front of this node's child chain.
    void PrependChildren(TSubModel *node);
    // Returns this node's flags; run from the root, once.
    std::uint32_t WalkFlags();
    void ConvertTextAxes(bool top);
    void UploadGeometry(int &index_counter, int &vertex_counter, gfx::geometry_ref bank);
    void CollectSmokeSources(smoke_point_list &list);
    // Gives the node a matrix of its own (identity when it had none) and returns it.
    glm::mat4 &OwnMatrix();
    // The node's own matrix in the text file's axes, also after preparation turned it; identity
    // without one. A leaf matrix baked into the vertices is gone: identity.
    glm::mat4 FileAxesMatrix() const;
    bool IsSmokeSource() const;

    // Binary model form (model_e3d.cpp)
    // Reads the record's first 164 bytes into the node's fields and link indices; marks it prepared.
    void ReadBinaryRecord(std::span<std::byte const> record);
    // Turns the record's indices into pointers, names and materials.
    void ResolveBinaryRecord(std::span<TSubModel> nodes, std::vector<glm::mat4> &matrices,
                             std::vector<std::string> const &material_names,
                             std::vector<std::string> const &names, bool dynamic);
    // Appends one 256-byte record, numbering the next sibling before the first child.
    void WriteBinaryRecord(std::ostream &stream, std::vector<TSubModel const *> &nodes,
                           std::vector<std::string> &names, std::vector<std::string> &material_names,
                           std::vector<glm::mat4> &matrices) const;
    // Geometry of the node chain in walk order: each node's child subtree, then the node itself.
    void WriteVertices(std::ostream &stream, bool packed, bool with_tangent) const;
    void WriteIndices(std::ostream &stream, int width) const;
    // 1, 2 or 4.
    int IndexWidth() const;

    // Record link indices; below 1 = none.
    std::int32_t next_index = 0;
    std::int32_t child_index = 0;
    std::int32_t type = submodel_kind::transform;
    std::int32_t name_index = -1;
    std::int32_t animation_mode = submodel_animation::none; // as loaded or last set
    std::uint32_t flags = submodel_flags::node_by_node;
    // Static transform, column-major; null = identity. Points at own_matrix or at the model's table.
    glm::mat4 *matrix = nullptr;
    std::int32_t matrix_index = -1; // the binary record's; negative = no matrix
    float scale = 1.f;
    std::int32_t material_index = 0; // the binary record's material value
    float light_threshold = -1.f;    // -1 never lit, 2 always lit
    glm::vec4 ambient{1.f, 1.f, 1.f, 1.f};
    glm::vec4 diffuse{1.f, 1.f, 1.f, 1.f};
    glm::vec4 specular{0.f, 0.f, 0.f, 1.f};
    glm::vec4 emission{1.f, 1.f, 1.f, 1.f};
    glm::vec3 override_colour{-1.f, -1.f, -1.f}; // red below 0 = unset
    // 0 sound normals; 1 uniform scaling; 2 non-uniform scaling or non-unit normals
    std::uint8_t normal_state = 0;
    float wire_size = 0.f;
    float max_distance = 1e8f; // squared
    float min_distance = 0.f;  // squared
    float near_atten_start = 40.f;
    float near_atten_end = 80.f;
    bool near_atten_on = false;
    std::int32_t far_decay_kind = 0;
    float far_decay_radius = 100.f;
    float cone_falloff = 0.5f; // cosines of the half cone angles
    float cone_hotspot = 0.3f;
    float spare = 0.f;
    std::uint8_t geometry_prepared = 0; // 0 on a root: still in the text file's axes
    bool matrix_turned = false;         // preparation turned the own matrix to the vehicle axes
    TSubModel *next = nullptr;
    TSubModel *child = nullptr;
    material_ref material = 0; // -1..-4: the drawing object's replaceable skins
    bool wire = false;
    float opacity = 1.f;
    float rotation_angle = 0.f; // degrees
    glm::vec3 rotation_axis{0.f};
    glm::vec3 euler_angles{0.f}; // degrees
    glm::vec3 offset{0.f};
    gfx::geometry_ref geometry;
    std::int32_t first_vertex = 0;
    std::int32_t vertex_count = 0;
    std::int32_t first_index = 0;
    std::int32_t index_count = 0;
    gfx::vertex_list vertices;
    gfx::index_list indices;
    float bounding_radius = 0.f;
    void const *animation_owner = nullptr;
    std::int32_t animation_mode_in_force = submodel_animation::none;
    std::shared_ptr<glm::mat4> extra_transform; // applied once, then released
    // A text node's children by the first character of their names, made by Glyph.
    std::unique_ptr<std::array<TSubModel *, 256>> glyph_table;
    TSubModel *parent = nullptr;
    std::int32_t visible = 1;
    float emission_level = 1.f;
    std::string material_name;
    std::string name;
    // The cab screen surface this node shows; null on other nodes.
    std::shared_ptr<void> shared_object;
    // A lamp's occlusion query, made by the renderer at the lamp's first halo and shared by every
    // instance of the model; its glare is hidden where the previous halo drew no sample.
    std::shared_ptr<gl::query> occlusion_query;
    float LastViewCosine = 0.f; // a lamp's last view cosine, written by the renderer
    // Touches on the cab screen this node shows, shared with the screen's script; null on other nodes.
    std::shared_ptr<std::vector<glm::vec2>> screen_touches;
    glm::mat4 renderer_matrix{1.f};
    glm::mat4 matrix_animation{1.f}; // mode 17
    std::unique_ptr<glm::mat4> own_matrix;

private:
    template <typename Visit> void ForSubtree(Visit visit, bool with_children, bool with_siblings);
    void ApplyClockDigits();
};
