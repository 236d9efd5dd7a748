// TModel3d: loading, one-time preparation, attaching nodes, destruction and the matrix helpers.
#include "resources/model3d.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "gfx/gfx_renderer.h"

// Builds, prepares and frees one model's tree of nodes. ReadModelFile picks the binary or the text
// form, and PrepareForUse then collects flags, uploads geometry, may write a binary copy and
// gathers the smoke sources. Nodes live either in one array or singly on the heap, linked by child
// and next from the root, and destruction has to tell the two apart. The vertex total and the
// pending binary path are what the loading steps leave behind for preparation.
TModel3d::~TModel3d() { DestroyTree(); }

void TModel3d::DestroyTree() {
    // Every node reachable by the links goes once; array nodes belong to the array. A work list
    // instead of recursion, since sibling chains may be very long.
    auto *const array_begin = node_array.get();
    // Without an array both bounds are null, so no node counts as inside and each one is deleted
    // singly.
    auto *const array_end = array_begin + node_array_size;
    auto in_array = [array_begin, array_end](TSubModel const *node) {
        return node >= array_begin && node < array_end;
    };
    std::vector<TSubModel *> pending;
    if (root != nullptr) {
        pending.push_back(root);
    }
    while (!pending.empty()) {
        auto *node = pending.back();
        pending.pop_back();
        // Both links are read before the node is deleted. A node must be reachable by one link
        // only, or it would be queued and deleted twice.
        if (node->next != nullptr) {
            pending.push_back(node->next);
        }
        if (node->child != nullptr) {
            pending.push_back(node->child);
        }
        if (!in_array(node)) {
            delete node;
        }
    }
    root = nullptr;
    node_array.reset();
    node_array_size = 0;
}

bool TModel3d::ReadModelFile(std::string const &name, bool dynamic) {
    model_name = name;
    pending_binary_path = name + ".e3d";
    if (file_exists(pending_binary_path)) {
        ReadBinaryModel(pending_binary_path, dynamic);
        // Cleared before preparing, so a model that came from a binary file is not written back
        // over it. A text model keeps the path for PrepareForUse.
        pending_binary_path.clear();
        PrepareForUse();
    } else if (file_exists(name + ".t3d")) {
        ReadTextModel(name + ".t3d", dynamic);
        // A dynamic text model is not prepared here; its path stays pending until PrepareForUse is
        // called for it.
        if (!dynamic) {
            PrepareForUse();
        }
    }
    if (root != nullptr && node_count > 0) {
        return true;
    }
    report_error("Bad model: failed to load 3d model \"" + name + "\"", log_types::generic);
    return false;
}

void TModel3d::PrepareForUse() {
    if ((flags & model_flags::prepared) != 0) {
        return;
    }
    if (root != nullptr) {
        if ((flags & model_flags::node_by_node) != 0) {
            root->ConvertTextAxes(true);
        }
        flags |= root->WalkFlags() | model_flags::prepared;
        // A model without vertices gets no geometry bank.
        if (total_vertex_count != 0) {
            if (geometry_bank.is_null()) {
                geometry_bank = global_renderer()->Make_Geometry_Bank();
            }
            int index_counter = 0;
            int vertex_counter = 0;
            root->UploadGeometry(index_counter, vertex_counter, geometry_bank);
        }
        // The root's radius has to cover its top-level siblings too: radii of 2, 5 and 3 leave the
        // root with 5.
        for (auto const *node = root->next; node != nullptr; node = node->next) {
            root->bounding_radius = std::max(root->bounding_radius, node->bounding_radius);
        }
        // Only the one bit is tested, so a setting of 5 (1 + 4) writes the file and 4 alone does
        // not.
        if ((global_settings().convertmodels & convert_models::write_binary) != 0 && !pending_binary_path.empty()) {
            WriteBinaryModel(pending_binary_path);
            pending_binary_path.clear();
        }
    }
    flags |= model_flags::prepared; // an empty model is prepared too: later calls change nothing
    smoke_sources.clear();
    if (root != nullptr) {
        root->CollectSmokeSources(smoke_sources);
    }
}

TSubModel *TModel3d::FindSubModel(std::string const &name) {
    if (name.empty() || root == nullptr) {
        return root;
    }
    return root->FindByName(name);
}

// With a parent found, the node goes among its children; otherwise the node and its following
// siblings go in front of the top-level chain. Only a name other than "none" that finds no parent
// is reported, and the node is kept even then.
TSubModel *TModel3d::AttachSubModel(char const *parent_name, TSubModel *node) {
    TSubModel *parent = nullptr;
    if (parent_name != nullptr) {
        parent = *parent_name == '\0' ? root : (root != nullptr ? root->FindByName(parent_name) : nullptr);
    }
    if (parent != nullptr) {
        parent->PrependChildren(node);
    } else {
        if (parent_name != nullptr && std::string_view(parent_name) != "none") {
            report_error("Bad model: parent for sub-model \"" + node->name +
                             "\" doesn't exist or is located later in the model data",
                         log_types::model);
        }
        // The loop stops at the last sibling, whose parent is therefore cleared after it.
        // Attaching a, followed by b, to a root r gives a, b, r with a as the new root.
        auto *last = node;
        for (; last->next != nullptr; last = last->next) {
            last->parent = nullptr;
        }
        last->parent = nullptr;
        last->next = root;
        root = node;
    }
    ++node_count;
    flags |= model_flags::node_by_node;
    return parent;
}

TSubModel *TModel3d::AddSubModelFromMesh(std::string const &name, std::string const &parent_name,
                                         gfx::vertex_list const &vertices, gfx::index_list const &indices) {
    flags |= model_flags::node_by_node;
    auto *node = new TSubModel();
    node->name = name;
    // From here the tree owns the node. The name "none" gives a top-level node without a report,
    // an empty one attaches it to the root.
    AttachSubModel(parent_name.c_str(), node);
    node->type = submodel_kind::mesh;
    node->vertex_count = static_cast<std::int32_t>(vertices.size());
    node->index_count = static_cast<std::int32_t>(indices.size());
    node->material = global_renderer()->Lookup_Material("colored", true);
    node->material_name = "colored";
    node->OwnMatrix();
    node->flags |= 0xc010u;
    if (vertices.empty()) {
        node->flags &= ~submodel_flags::pass_bits;
    }
    node->vertices = vertices;
    node->indices = indices;
    // PrepareForUse uploads only when this total is not 0, and only on its first run, so meshes
    // have to be added before it.
    total_vertex_count += node->vertex_count;
    total_index_count += node->index_count;
    if (root == nullptr) {
        root = node;
    }
    return node;
}

// Leaves a single top-level node. With a, b and c at the top, a new node takes a as its child and
// becomes the parent of all three, whose next links stay as they are; a lone root is kept and only
// flagged.
void TModel3d::GroupTopLevel() {
    if (root == nullptr) {
        return;
    }
    if (root->next != nullptr) {
        auto *group = new TSubModel();
        group->child = root;
        for (auto *node = root; node != nullptr; node = node->next) {
            node->parent = group;
        }
        root = group;
        ++node_count;
    }
    root->flags |= submodel_flags::animated;
}

bool is_identity_matrix(glm::mat4 const &matrix) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            if (matrix[column][row] != (column == row ? 1.f : 0.f)) {
                return false;
            }
        }
    }
    return true;
}

// A column (0, 3, 4) gives 5. Lengths lose the sign, so a mirrored axis gives the same factor as a
// plain one, and the translation column plays no part.
glm::vec3 matrix_scale_factors(glm::mat4 const &matrix) {
    return {glm::length(glm::vec3(matrix[0])), glm::length(glm::vec3(matrix[1])), glm::length(glm::vec3(matrix[2]))};
}

std::string format_scale_factors(glm::vec3 const &factors) {
    return to_string_fixed(factors.x, 2) + ", " + to_string_fixed(factors.y, 2) + ", " + to_string_fixed(factors.z, 2);
}
