// TAnimModel and TAnimContainer: a scenery model with its lamps, replaceable textures and event-driven moving parts.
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
// was last told to go.
class TAnimContainer : public std::enable_shared_from_this<TAnimContainer> {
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
    // Advances translation, rotation and the continuous angle by the time step (s); nothing
    // without a sub-model. The completion event is queued when a movement ends.
    void Step(double dt);
    // Puts the current rotation and offset on the sub-model.
    void Apply() const;
    // Neither a rotation nor a translation is under way.
    bool Arrived() const { return rotate_speed == 0.0 && translate_speed == 0.0; }

    std::string name;        // sub-model name
    double angle = 0.0;      // current rotation about the vertical (model z) axis, degrees
    glm::dvec3 offset{};     // current offset in model axes; the world vector is (-x, z, y)
    glm::dvec3 rotation{};   // current rotation, degrees about x, y, z
    glm::dvec3 rotate_target{};
    double rotate_speed = 0.0; // degrees per second; 0 = not rotating
    glm::dvec3 translate_target{};
    double translate_speed = 0.0; // metres per second
    double continuous_angle = 0.0; // degrees
    double continuous_rate = 0.0;  // degrees per second
    int activity = 0;              // 1 rotating, 2 translating

    static constexpr int rotating = 1;
    static constexpr int translating = 2;

private:
    void step_translation(double dt);
    void step_rotation(double dt);
    void complete();

    TSubModel *submodel = nullptr; // owned by the model
    basic_event *completion_target = nullptr;
};

// What a panel shows of one lamp.
struct TAnimLightInfo {
    float state = 0.f;
    float level = 0.f;
    glm::vec3 colour{-1.f};
};

// A scenery "model" node: up to 8 lamps whose states events set, up to 4 replaceable textures and
// the containers that events turn and move.
class TAnimModel : public scene::basic_node {
public:
    explicit TAnimModel(scene::node_header const &header);
    ~TAnimModel() override;

    // The existing container of the sub-model, else a new one when the model has that sub-model;
    // an empty name gives the first container. Null when there is none.
    std::shared_ptr<TAnimContainer> GetContainer(std::string const &submodel_name = "");
    // Light index 0..7; higher indexes and states that are not finite are ignored.
    void SetLightState(unsigned int index, float state);
    float LightState(unsigned int index) const;
    // State, level and colour of a light; a default record outside 0..7.
    TAnimLightInfo LightInfo(unsigned int index) const;
    // Slot 1..4; other slots are clamped into that range.
    void SetReplaceableTexture(int slot, material_ref material);
    material_ref ReplaceableTexture(int slot) const;
    std::uint32_t RenderFlags() const { return render_flags; }
    std::uint32_t TextureFlags() const { return texture_flags; }
    void export_body(std::ostream &stream) const override;
    // The shared model's bounding radius; 0 without a model.
    float compute_radius() override;

    // Lamps and the containers without a completion target, once per frame number, by the frame's
    // time step.
    void Animate(std::uint64_t frame);
    // Before drawing: the lamp sub-models and the container transforms; the model becomes the
    // animation owner and shows DisplayText on its text nodes.
    void ApplyToModel();

    float Heading = 0.f; // the model's own rotation about the vertical axis, degrees
    std::uint32_t render_flags = 0;          // opaque and translucent parts
    std::uint32_t texture_flags = 0x30300030; // translucency of the replaceable textures

    static constexpr std::size_t light_count = 8;
    static constexpr std::size_t texture_slot_count = 4;

    // scenery: the node body after the position and angle, up to "endmodel"; the model comes from
    // the model cache. Reads the names, "lights", "lightcolors", "angles" and "notransition"; true.
    bool Load(cParser &input, bool quiet = false);
    // Top-level sub-models of the shared model: the root and its following siblings.
    int SubmodelCount() const;
    // Steps the moving containers that have a completion target by the simulated time (s);
    // arrived and destroyed ones leave the list.
    static void AnimateAll(double dt);
    TSubModel *Submodel(int index) const;

    // Containers with a completion target that are under way, drawn or not.
    static std::vector<std::weak_ptr<TAnimContainer>> ActiveContainers;

    TModel3d *Model = nullptr; // shared, owned by the model cache
    std::string ModelName;
    std::string TextureName;
    std::string LightTextureName; // a texture token beginning with '*'
    glm::vec3 Angles{};           // placement angles, degrees about x, y, z
    std::string DisplayText;      // shown by the model's text nodes, one glyph a character
    int LightsInUse = 0;          // 1 + the highest light index with an on or off sub-model
    std::array<glm::vec3, light_count> LightColours{}; // -1 = the sub-model's own colour (set by Load)
    bool Transition = true;
    float OnTime = 0.5f;  // s, blinking with the model's times (state 2)
    float OffTime = 0.5f; // s

private:
    // The texture token as replaceable skin 1, through the renderer's material lookup.
    void load_skin();
    void animate_light(std::size_t index, double dt);
    void apply_light(std::size_t index) const;

    std::vector<std::shared_ptr<TAnimContainer>> containers;
    std::array<float, light_count> light_states{};
    std::array<float, light_count> light_timers{};
    std::array<float, light_count> light_levels{1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f};
    std::array<TSubModel *, light_count> lights_on{};
    std::array<TSubModel *, light_count> lights_off{};
    std::array<material_ref, texture_slot_count> replaceable_textures{};
    std::uint64_t last_frame = std::numeric_limits<std::uint64_t>::max();
};
