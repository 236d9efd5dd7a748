// Stand-in until the vehicles issue: an animated scenery model with its animated parts; no model file, no animation.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "resources/resource_refs.h"
#include "scene/scene_node.h"

class basic_event;
class cParser;
class TModel3d;
class TSubModel;

// One animated part of a model: where the animation has turned and moved it so far, and where it
// was last told to go. The stand-in does not step: targets are only stored.
class TAnimContainer {
public:
    explicit TAnimContainer(std::string submodel_name, TSubModel *node = nullptr)
        : name(std::move(submodel_name)), submodel(node) {}

    // The event launched when the animation ends.
    void SetCompletionTarget(basic_event *event) { completion_target = event; }
    basic_event *CompletionTarget() const { return completion_target; }
    // Target angles in degrees about x, y, z, and the speed towards them.
    void SetRotateAnim(glm::dvec3 const &target, double speed);
    // Target offset in model axes, and the speed towards it.
    void SetTranslateAnim(glm::dvec3 const &target, double speed);
    TSubModel *SubModel() const { return submodel; }

    std::string name;        // sub-model name
    double angle = 0.0;      // current rotation, degrees
    glm::dvec3 offset{};     // current offset in model axes; the world vector is (-x, z, y)
    glm::dvec3 rotate_target{};
    double rotate_speed = 0.0;
    glm::dvec3 translate_target{};
    double translate_speed = 0.0;

private:
    TSubModel *submodel = nullptr; // owned by the model
    basic_event *completion_target = nullptr;
};

// The stand-in has no sub-model tree: `SubModels` lists the names a container can be made for, and
// the model makes a bare sub-model node for each container it hands out. Light states and
// replaceable textures are stored, not drawn.
class TAnimModel : public scene::basic_node {
public:
    explicit TAnimModel(scene::node_header const &header);
    ~TAnimModel() override;

    // The existing container of the sub-model, else a new one when the model has that sub-model;
    // an empty name gives the first container. Null when there is none.
    std::shared_ptr<TAnimContainer> GetContainer(std::string const &submodel_name = "");
    // Light index 0..7; higher indexes are ignored.
    void SetLightState(unsigned int index, float state);
    float LightState(unsigned int index) const;
    // Slot 1..4; other slots are clamped into that range.
    void SetReplaceableTexture(int slot, material_ref material);
    material_ref ReplaceableTexture(int slot) const;
    std::uint32_t RenderFlags() const { return render_flags; }
    std::uint32_t TextureFlags() const { return texture_flags; }
    void export_body(std::ostream &stream) const override;

    float Heading = 0.f; // the model's own rotation about the vertical axis, degrees
    std::vector<std::string> SubModels;
    std::uint32_t render_flags = 0;          // opaque and translucent parts
    std::uint32_t texture_flags = 0x30300030; // translucency of the replaceable textures

    static constexpr std::size_t light_count = 8;
    static constexpr std::size_t texture_slot_count = 4;

    // scenery: the node body after the position and angle, up to "endmodel"; the model comes from
    // the model cache. The stand-in reads the names, "lights", "lightcolors", "angles" and
    // "notransition"; true.
    bool Load(cParser &input, bool quiet = false);
    // Top-level sub-models of the shared model: the root and its following siblings.
    int SubmodelCount() const;
    // Steps the active animations of every model once per simulation step (none step yet).
    static void AnimateAll();
    TSubModel *Submodel(int index) const;

    TModel3d *Model = nullptr; // shared, owned by the model cache
    std::string ModelName;
    std::string TextureName;
    std::string LightTextureName; // a texture token beginning with '*'
    glm::vec3 Angles{};           // placement angles, degrees about x, y, z
    int LightsInUse = 0;          // 1 + the highest light index with an on or off sub-model
    std::array<glm::vec3, light_count> LightColours{}; // -1 = the sub-model's own colour (set by Load)
    bool Transition = true;

private:
    std::vector<std::shared_ptr<TAnimContainer>> containers;
    std::vector<std::unique_ptr<TSubModel>> submodel_nodes; // one per container
    std::array<float, light_count> light_states{};
    std::array<material_ref, texture_slot_count> replaceable_textures{};
};
