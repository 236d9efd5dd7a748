// TSubModel: tree queries, setters, the subtree setters and the preparation walks.
#include "resources/submodel.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "core/settings.h"
#include "core/utilities.h"
#include "gfx/gfx_renderer.h"
#include "resources/model3d.h"

namespace {

// A column (x, y, z, w) of the text file's axes becomes (-x, z, y, w).
glm::vec4 text_axes(glm::vec4 const &column) { return {-column.x, column.z, column.y, column.w}; }
// Applying the mapping twice gives the input back: (1, 2, 3) becomes (-1, 3, 2) and then (1, 2, 3)
// again. It is a plain rotation without mirroring, so normals and tangents can go through it just
// like positions.
glm::vec3 text_axes(glm::vec3 const &value) { return {-value.x, value.z, value.y}; }

bool same_name(std::string const &name, std::string const &wanted) {
    // Equal sizes are checked first because std::equal takes its length from the first range alone
    // and would otherwise read past a shorter wanted name.
    if (name.empty() || name.size() != wanted.size()) {
        return false;
    }
    return std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) {
        // Folds only A to Z, independent of the locale; other bytes, such as accented letters,
        // must match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(a) == lower(b);
    });
}

// Search order without recursion: a node, its following siblings, then the subtrees of their
// children from the last sibling's back to the first's.
template <typename Predicate> TSubModel *find_in_search_order(TSubModel *start, Predicate predicate) {
    std::vector<TSubModel *> pending;
    if (start != nullptr) {
        pending.push_back(start);
    }
    // For siblings A and B with children a and b, the visits run A, B, b, a: the whole chain is
    // tested before any child, and the stack hands back the last child pushed first.
    while (!pending.empty()) {
        auto *node = pending.back();
        pending.pop_back();
        for (; node != nullptr; node = node->next) {
            if (predicate(*node)) {
                return node;
            }
            if (node->child != nullptr) {
                pending.push_back(node->child);
            }
        }
    }
    return nullptr;
}

} // namespace

TSubModel::~TSubModel() = default;

// The table is built once and then kept, so the children and their names must be complete before
// the first call; a child added later is not found through it.
TSubModel *TSubModel::Glyph(unsigned char code) {
    if (!glyph_table) {
        glyph_table = std::make_unique<std::array<TSubModel *, 256>>();
        glyph_table->fill(nullptr);
        for (auto *each = child; each != nullptr; each = each->next) {
            // Later siblings overwrite earlier ones with the same first character. The cast to
            // unsigned char keeps characters above 127 at indices 128 to 255 instead of negative
            // ones.
            if (!each->name.empty()) {
                (*glyph_table)[static_cast<unsigned char>(each->name.front())] = each;
            }
        }
    }
    return (*glyph_table)[code];
}

int TSubModel::NumberOfChildren() const {
    int count = 0;
    for (auto const *node = child; node != nullptr; node = node->next) {
        ++count;
    }
    return count;
}

// The two results are separate: false with a non-null node means that skin 4 is used but its
// threshold is -1, while false with null means no node uses it.
std::pair<bool, TSubModel *> TSubModel::FindSkin4User() {
    auto *found = find_in_search_order(this, [](TSubModel const &node) { return node.material == -4; });
    if (found == nullptr) {
        return {false, nullptr};
    }
    return {found->light_threshold != -1.f, found};
}

TSubModel *TSubModel::FindByName(std::string const &wanted) {
    return find_in_search_order(this, [&wanted](TSubModel const &node) { return same_name(node.name, wanted); });
}

int TSubModel::Depth() const {
    int depth = 0;
    for (auto const *node = parent; node != nullptr; node = node->parent) {
        ++depth;
    }
    return depth;
}

// UploadGeometry moves the vertices to the renderer and empties the node's list, so readers must
// come through here to work both before and after the upload. The reference is to the list's
// owner, not to a copy.
gfx::vertex_list const &TSubModel::GeometryVertices() const {
    if (!geometry.is_null() && global_renderer()) {
        return global_renderer()->Geometry_Vertices(geometry);
    }
    return vertices;
}

void TSubModel::AccumulatedMatrix(glm::mat4 &result) const {
    result = glm::mat4(1.f);
    for (auto const *node = this; node != nullptr; node = node->parent) {
        if (node->matrix == nullptr) {
            continue;
        }
        auto own = *node->matrix;
        // A root that is not yet prepared still holds the file's axes, so its matrix is turned
        // here, on a copy. Turning each column equals multiplying by the turn from the left, which
        // carries the whole subtree along; matrices further down are relative to their parents and
        // need no turn. WalkFlags sets the mark that ends this.
        if (node->parent == nullptr && node->geometry_prepared == 0) {
            for (int column = 0; column < 4; ++column) {
                own[column] = text_axes(own[column]);
            }
        }
        // The climb goes from the node to the root and each ancestor multiplies from the left, so
        // a point passes through the node's own matrix first and the root's last.
        result = own * result;
    }
}

glm::mat4 TSubModel::FileAxesMatrix() const {
    if (matrix == nullptr) {
        return glm::mat4(1.f);
    }
    auto own = *matrix;
    // The test is per node because preparation turns only the uppermost matrix of a branch; nodes
    // below it are prepared too, but their matrices never left the file's axes.
    if (matrix_turned) {
        // the turn swaps two axes and negates one: doing it again undoes it
        for (int column = 0; column < 4; ++column) {
            own[column] = text_axes(own[column]);
        }
    }
    return own;
}

glm::vec3 TSubModel::GeometryCentre(float radius) const {
    glm::mat4 transform;
    AccumulatedMatrix(transform);
    glm::vec3 const origin(transform * glm::vec4(0.f, 0.f, 0.f, 1.f));
    auto const &points = GeometryVertices();
    // The radius chooses the answer: with an origin 5 units out, radius 3 returns that origin and
    // radius 10 the mean of the transformed vertices. Radius 0 therefore asks for the origin, and
    // the largest float for the mean wherever there are vertices.
    if (radius <= glm::length(origin) || points.empty()) {
        return origin;
    }
    // Summed in double so that a large mesh far from the origin doesn't lose the small differences
    // between vertices.
    glm::dvec3 sum(0.0);
    for (auto const &vertex : points) {
        sum += glm::dvec3(transform * glm::vec4(vertex.position, 1.f));
    }
    return glm::vec3(sum / static_cast<double>(points.size()));
}

float TSubModel::HighestPoint(glm::mat4 const &transform) const {
    if (type != submodel_kind::mesh) {
        return 0.f;
    }
    // Starting from 0 makes the result never negative: a mesh lying wholly below y = 0 reports 0,
    // as does one without vertices. Children are not included.
    float highest = 0.f;
    for (auto const &vertex : GeometryVertices()) {
        highest = std::max(highest, (transform * glm::vec4(vertex.position, 1.f)).y);
    }
    return highest;
}

std::optional<glm::vec3> TSubModel::GetSpotlightColor(bool search) const {
    if (type == submodel_kind::free_spotlight) {
        // A negative red marks the override as unset, and the diffuse colour answers instead.
        return override_colour.r >= 0.f ? override_colour : glm::vec3(diffuse);
    }
    // A searching node asks its siblings first, each of which asks the rest of the chain and then
    // its own child; the children are therefore asked from the chain's end back.
    std::vector<TSubModel const *> asked{this};
    if (search) {
        for (auto const *node = next; node != nullptr; node = node->next) {
            // A spotlight later in the chain answers before any child is asked, even a child of an
            // earlier sibling. Looping over the siblings keeps the recursion as deep as the tree,
            // not as long as its chains.
            if (node->type == submodel_kind::free_spotlight) {
                return node->GetSpotlightColor(true);
            }
            asked.push_back(node);
        }
    }
    for (auto node = asked.rbegin(); node != asked.rend(); ++node) {
        if ((*node)->child != nullptr) {
            if (auto colour = (*node)->child->GetSpotlightColor(true)) {
                return colour;
            }
        }
    }
    return std::nullopt;
}

void TSubModel::SetAxisRotation(glm::vec3 const &axis, float angle) {
    rotation_axis = axis;
    rotation_angle = angle;
    // A zero angle leaves the mode alone: a node that was never animated stays so, while one
    // already in axis mode stays in it and is turned by 0 degrees.
    if (angle != 0.f) {
        animation_mode = animation_mode_in_force = submodel_animation::axis_rotation;
    }
    // ApplyAnimation compares this owner with the current one and skips the axis, Euler and offset
    // modes when they differ, so a pose set for one owner doesn't show on another that shares the
    // node.
    animation_owner = global_settings().current_animation_owner;
}

// The Euler mode also applies the stored offset. Calling SetOffset first and this afterwards gives
// shift and turn together; in the reverse order the mode ends as offset and the angles are not
// applied.
void TSubModel::SetEulerRotation(glm::dvec3 const &angles) {
    euler_angles = glm::vec3(angles);
    animation_mode = animation_mode_in_force = submodel_animation::euler_rotation;
    animation_owner = global_settings().current_animation_owner;
}

void TSubModel::SetOffset(glm::vec3 const &value) {
    offset = value;
    animation_mode = animation_mode_in_force = submodel_animation::offset;
    animation_owner = global_settings().current_animation_owner;
}

void TSubModel::SetOffsetDouble(glm::dvec3 const &value) { SetOffset(glm::vec3(value)); }

void TSubModel::SetMatrixAnimation(glm::mat4 const &value) {
    matrix_animation = value;
    animation_mode = animation_mode_in_force = submodel_animation::matrix;
    animation_owner = global_settings().current_animation_owner;
}

glm::mat4 &TSubModel::OwnMatrix() {
    if (own_matrix == nullptr) {
        // a binary node's matrix lies in the model's table, shared with every equal one
        own_matrix = std::make_unique<glm::mat4>(matrix != nullptr ? *matrix : glm::mat4(1.f));
    }
    // From here on the node reads and writes its private copy, and the table entry stays as it was
    // for the other nodes that use it. Later calls return the same copy, so changes accumulate.
    matrix = own_matrix.get();
    return *own_matrix;
}

void TSubModel::OverwriteMatrix(glm::mat4 const &value) { OwnMatrix() = value; }

// Needs an existing renderer, unlike GeometryVertices, which can do without one.
material_ref TSubModel::AssignMaterialByName(std::string const &wanted) {
    material = global_renderer()->Lookup_Material(wanted, true);
    material_name = wanted;
    return material;
}

// with_siblings governs only the starting level. Below it the whole child chains are always
// visited, each node before its children, so a call without siblings still reaches every
// descendant.
template <typename Visit> void TSubModel::ForSubtree(Visit visit, bool with_children, bool with_siblings) {
    for (auto *node = this; node != nullptr; node = with_siblings ? node->next : nullptr) {
        visit(*node);
        if (with_children && node->child != nullptr) {
            node->child->ForSubtree(visit, true, true);
        }
    }
}

// A colour with negative red clears the override, and GetSpotlightColor then returns the diffuse
// colour again.
void TSubModel::SetSpotlightColor(glm::vec3 const &colour, bool with_children, bool with_siblings) {
    ForSubtree(
        [&colour](TSubModel &node) {
            if (node.type == submodel_kind::free_spotlight) {
                node.override_colour = colour;
            }
        },
        with_children, with_siblings);
}

void TSubModel::SetDiffuseColor(glm::vec4 const &colour, bool with_children, bool with_siblings) {
    ForSubtree(
        [&colour](TSubModel &node) {
            // The alpha given is stored in the emission, not in the diffuse colour, whose own
            // alpha is kept: (1, 0.5, 0, 0.2) sets diffuse red, green and blue and makes
            // emission.a 0.2.
            node.diffuse = glm::vec4(glm::vec3(colour), node.diffuse.a);
            node.emission.a = colour.a;
        },
        with_children, with_siblings);
}

void TSubModel::SetGlowThreshold(float threshold, bool with_children, bool with_siblings) {
    ForSubtree([threshold](TSubModel &node) { node.light_threshold = threshold; }, with_children, with_siblings);
}

void TSubModel::SetEmissionLevel(float level, bool with_children, bool with_siblings) {
    ForSubtree([level](TSubModel &node) { node.emission_level = level; }, with_children, with_siblings);
}

// The node must not be null. Prepending A, B to the children C, D gives A, B, C, D; the loop sets
// the parent of A and B on its way to B, whose link then takes C.
void TSubModel::PrependChildren(TSubModel *node) {
    auto *last = node;
    for (;; last = last->next) {
        last->parent = this;
        if (last->next == nullptr) {
            break;
        }
    }
    last->next = child;
    child = node;
}

std::uint32_t TSubModel::WalkFlags() {
    // The sibling's result feeds each node, so the chain is processed from its end back.
    std::vector<TSubModel *> chain;
    for (auto *node = this; node != nullptr; node = node->next) {
        chain.push_back(node);
    }
    std::uint32_t following = 0;
    for (auto node = chain.rbegin(); node != chain.rend(); ++node) {
        auto &self = **node;
        self.geometry_prepared = 1;
        std::uint32_t children = 0;
        if (self.child != nullptr) {
            // Marked before the child's own walk, so that the change is part of the flags that
            // walk returns and travels up from there.
            if (self.child->material != 0 && self.child->material != self.material) {
                self.child->flags |= submodel_flags::material_change;
            }
            children = self.child->WalkFlags();
            // Bits 16 to 23 gather the low flag byte of everything below the node. The first
            // child's result holds its own flags in bits 0 to 7, its descendants' in 16 to 23 and
            // its later siblings' in 24 to 31; all three are folded together. A translucent child
            // (0x20) gives its parent 0x00200000.
            self.flags |= ((children << 16) | (children >> 8) | children) & 0x00ff0000u;
            if (self.type == submodel_kind::text) {
                // Removes the later siblings' pass bits from each child of a text node, leaving
                // its own. This must follow the gathering above, or the text node would miss the
                // passes of all but its first child.
                for (auto *each = self.child; each != nullptr; each = each->next) {
                    each->flags &= ~0x3f000000u;
                }
            }
        }
        if (self.next != nullptr) {
            // 0x800000 is the material_change bit as carried up from below the first child, so a
            // material switched down there also counts as a change for this node.
            if ((self.material != 0 && self.material != self.next->material) || (children & 0x800000u) != 0) {
                self.flags |= submodel_flags::material_change;
            }
            // Bits 24 to 31 gather the same byte for the later siblings and their subtrees. If the
            // second of two siblings is translucent, the first gets 0x20000000, which line by line
            // moves on to the chain's head.
            self.flags |= ((following >> 24) | (following >> 16) | following) << 24;
        }
        following = self.flags;
    }
    return following;
}

bool TSubModel::IsSmokeSource() const {
    return type == submodel_kind::transform && starts_with_sv(to_lower_copy(name), "smokesource_");
}

// The turn is applied once on each path from the root: to the first matrix met, or to the vertices
// where no matrix stands above them. top says that it is still due.
void TSubModel::ConvertTextAxes(bool top) {
    auto const bake = (global_settings().convertmodels & convert_models::bake_leaf_matrices) != 0;
    for (auto *node = this; node != nullptr; node = node->next) {
        if ((node->flags & (submodel_flags::animated | submodel_flags::transformed)) != 0) {
            if (top) {
                // An animated node without a matrix gets one here, since its identity turns into a
                // real rotation. Conversely, a file matrix that cancels the turn becomes the
                // identity, and the transformed flag is dropped again.
                auto &own = node->OwnMatrix();
                node->flags |= submodel_flags::transformed;
                node->matrix_turned = true;
                for (int column = 0; column < 4; ++column) {
                    own[column] = text_axes(own[column]);
                }
                if (is_identity_matrix(own)) {
                    node->flags &= ~submodel_flags::transformed;
                }
            }
            if (node->child != nullptr) {
                // Everything below already hangs under a turned matrix, so the children are
                // visited only for baking.
                node->child->ConvertTextAxes(false);
            } else if (bake && (node->flags & submodel_flags::transformed) != 0 &&
                       (node->flags & submodel_flags::animated) == 0 && !node->IsSmokeSource()) {
                auto &own = node->OwnMatrix();
                for (auto &vertex : node->vertices) {
                    vertex.position = glm::vec3(own * glm::vec4(vertex.position, 1.f));
                }
                own[3] = glm::vec4(0.f, 0.f, 0.f, 1.f);
                if (node->type != submodel_kind::stars) {
                    glm::mat3 const turn(own);
                    for (auto &vertex : node->vertices) {
                        vertex.normal = turn * vertex.normal;
                        vertex.tangent = glm::vec4(turn * glm::vec3(vertex.tangent), vertex.tangent.w);
                    }
                }
                // The vertices now contain the transform, so it must go, or it would be applied a
                // second time when drawing.
                own = glm::mat4(1.f);
                node->flags &= ~submodel_flags::transformed;
            }
        } else if (top) {
            bool const directions = node->type != submodel_kind::stars;
            for (auto &vertex : node->vertices) {
                vertex.position = text_axes(vertex.position);
                if (directions) {
                    vertex.normal = text_axes(vertex.normal);
                    vertex.tangent = glm::vec4(text_axes(glm::vec3(vertex.tangent)), vertex.tangent.w);
                }
            }
            if (node->child != nullptr) {
                node->child->ConvertTextAxes(true);
            }
        }
    }
}

// Children go first, then the node, and the counters run on through the whole tree: if the subtree
// holds 24 vertices and 36 indices, the node starts at 24 and 36. Both counts must match the
// lists' sizes.
void TSubModel::UploadGeometry(int &index_counter, int &vertex_counter, gfx::geometry_ref bank) {
    auto &renderer = *global_renderer();
    for (auto *node = this; node != nullptr; node = node->next) {
        if (node->child != nullptr) {
            node->child->UploadGeometry(index_counter, vertex_counter, bank);
        }
        if (!node->vertices.empty()) {
            node->first_index = index_counter;
            index_counter += node->index_count;
            node->first_vertex = vertex_counter;
            vertex_counter += node->vertex_count;
            // Kinds from 256 up are not primitive types, so stars (258) are uploaded as points,
            // while a mesh passes its 4 through.
            auto const primitive = node->type < submodel_kind::transform ? node->type : submodel_kind::point;
            node->geometry = renderer.Add_Indexed_Geometry(std::move(node->indices), std::move(node->vertices), bank,
                                                           static_cast<unsigned int>(primitive));
            // A moved-from vector has no guaranteed content; clearing makes it surely empty.
            node->indices.clear();
            node->vertices.clear();
        }
        if (node->geometry.is_null()) {
            continue;
        }
        auto const centre = node->GeometryCentre(std::numeric_limits<float>::max());
        // Starts from the radius the node already has, so it can only grow. For a root this
        // includes what its children, handled earlier, have passed up. Squares are compared to
        // take a single root at the end.
        float largest = node->bounding_radius * node->bounding_radius;
        for (auto const &vertex : renderer.Geometry_Vertices(node->geometry)) {
            auto const shifted = vertex.position + centre;
            largest = std::max(largest, glm::dot(shifted, shifted));
        }
        node->bounding_radius = largest > 0.f ? std::sqrt(largest) : 0.f;
        // The radius is also passed to the top of the parent chain, which ends up with the largest
        // of its tree. Top-level siblings have no parent and widen only themselves.
        auto *top = node;
        while (top->parent != nullptr) {
            top = top->parent;
        }
        top->bounding_radius = std::max(top->bounding_radius, node->bounding_radius);
    }
}

void TSubModel::CollectSmokeSources(smoke_point_list &list) {
    // every node in search order; a predicate that never matches visits them all
    find_in_search_order(this, [&list](TSubModel &node) {
        if (node.IsSmokeSource()) {
            // Radius 0 always selects the node's accumulated origin, never the mean of vertices.
            list.push_back({node.name, node.GeometryCentre(0.f)});
        }
        return false;
    });
}
