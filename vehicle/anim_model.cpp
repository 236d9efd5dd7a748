// Stand-in animated model: container lookup, light states, replaceable textures and the "model" node text.
#include "vehicle/anim_model.h"

#include <algorithm>
#include <ostream>

#include "core/number_text.h"
#include "resources/submodel.h"

void TAnimContainer::SetRotateAnim(glm::dvec3 const &target, double speed)
{
    rotate_target = target;
    rotate_speed = speed;
}

void TAnimContainer::SetTranslateAnim(glm::dvec3 const &target, double speed)
{
    translate_target = target;
    translate_speed = speed;
}

TAnimModel::TAnimModel(scene::node_header const &header) : scene::basic_node(header) {}

TAnimModel::~TAnimModel() = default;

std::shared_ptr<TAnimContainer> TAnimModel::GetContainer(std::string const &submodel_name)
{
    if (submodel_name.empty()) {
        return containers.empty() ? nullptr : containers.front();
    }
    for (auto const &container : containers) {
        if (container->name == submodel_name) {
            return container;
        }
    }
    if (std::find(SubModels.begin(), SubModels.end(), submodel_name) == SubModels.end()) {
        return nullptr;
    }
    auto &node = submodel_nodes.emplace_back(std::make_unique<TSubModel>());
    node->name = submodel_name;
    return containers.emplace_back(std::make_shared<TAnimContainer>(submodel_name, node.get()));
}

void TAnimModel::SetLightState(unsigned int index, float state)
{
    if (index < light_states.size()) {
        light_states[index] = state;
    }
}

float TAnimModel::LightState(unsigned int index) const
{
    return index < light_states.size() ? light_states[index] : 0.f;
}

namespace {

std::size_t slot_index(int slot)
{
    return static_cast<std::size_t>(std::clamp(slot, 1, static_cast<int>(TAnimModel::texture_slot_count)) - 1);
}

} // namespace

void TAnimModel::SetReplaceableTexture(int slot, material_ref material)
{
    replaceable_textures[slot_index(slot)] = material;
}

material_ref TAnimModel::ReplaceableTexture(int slot) const
{
    return replaceable_textures[slot_index(slot)];
}

void TAnimModel::export_body(std::ostream &stream) const
{
    stream << "model ";
    write_shortest(stream, location);
    stream << ' ';
    write_shortest(stream, Heading);
    stream << " endmodel\n";
}
