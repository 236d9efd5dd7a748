// Stand-in animated model: container lookup, light states, replaceable textures and the "model" node text.
#include "vehicle/anim_model.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>

#include "core/number_text.h"
#include "core/word_text.h"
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
    // the reader's form: position, angle 0, then the three angles in full
    stream << "model ";
    write_shortest(stream, location);
    stream << " 0 ";
    auto model_file = ModelName.empty() ? std::string("none") : ModelName;
    // "notload" is the reader's word for no model, not a file
    if (model_file != "notload" && model_file.find('.', model_file.find_last_of('/') + 1) == std::string::npos) {
        model_file += ".t3d";
    }
    write_word(stream, model_file);
    stream << ' ';
    write_word(stream, TextureName.empty() ? std::string_view("none") : std::string_view(TextureName));
    if (LightsInUse > 0) {
        stream << " lights";
        for (int index = 0; index < LightsInUse && index < static_cast<int>(light_count); ++index) {
            stream << ' ';
            write_shortest(stream, light_states[static_cast<std::size_t>(index)]);
        }
    }
    if (!Transition) {
        stream << " notransition";
    }
    stream << " angles ";
    write_shortest(stream, Angles.x);
    stream << ' ';
    write_shortest(stream, Angles.y);
    stream << ' ';
    write_shortest(stream, Angles.z);
    stream << " endmodel\n";
}
