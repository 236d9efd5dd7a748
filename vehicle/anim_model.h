// Stand-in until the vehicles issue: an animated scenery model with its animated parts; no model file, no animation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "scene/scene_node.h"

class basic_event;

// One animated part of a model: where the animation has turned and moved it so far.
class TAnimContainer {
public:
    explicit TAnimContainer(std::string submodel_name) : name(std::move(submodel_name)) {}

    // The event launched when the animation ends.
    void SetCompletionTarget(basic_event *event) { completion_target = event; }
    basic_event *CompletionTarget() const { return completion_target; }

    std::string name;        // sub-model name
    double angle = 0.0;      // current rotation, degrees
    glm::dvec3 offset{};     // current offset in model axes; the world vector is (-x, z, y)

private:
    basic_event *completion_target = nullptr;
};

// The stand-in has no sub-model tree: `SubModels` lists the names a container can be made for.
class TAnimModel : public scene::basic_node {
public:
    explicit TAnimModel(scene::node_header const &header);
    ~TAnimModel() override;

    // The existing container of the sub-model, else a new one when the model has that sub-model;
    // an empty name gives the first container. Null when there is none.
    std::shared_ptr<TAnimContainer> GetContainer(std::string const &submodel_name = "");
    std::uint32_t RenderFlags() const { return render_flags; }
    std::uint32_t TextureFlags() const { return texture_flags; }
    void export_body(std::ostream &stream) const override;

    float Heading = 0.f; // the model's own rotation about the vertical axis, degrees
    std::vector<std::string> SubModels;
    std::uint32_t render_flags = 0;          // opaque and translucent parts
    std::uint32_t texture_flags = 0x30300030; // translucency of the replaceable textures

private:
    std::vector<std::shared_ptr<TAnimContainer>> containers;
};
