// TAnimModel: container lookup, light states, replaceable textures and the "model" node text.
#include "vehicle/anim_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "core/number_text.h"
#include "core/word_text.h"
#include "gfx/gfx_renderer.h"
#include "resources/material.h"
#include "resources/model3d.h"
#include "resources/submodel.h"

std::vector<std::weak_ptr<TAnimContainer>> TAnimModel::ActiveContainers;

TAnimModel::TAnimModel(scene::node_header const &header) : scene::basic_node(header)
{
    LightColours.fill(glm::vec3(-1.f));
}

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
    auto *node = Model != nullptr ? Model->FindSubModel(submodel_name) : nullptr;
    if (node == nullptr) {
        return nullptr;
    }
    return containers.emplace_back(std::make_shared<TAnimContainer>(submodel_name, node));
}

void TAnimModel::SetLightState(unsigned int index, float state)
{
    // a script's NaN would otherwise reach the lamp levels
    if (index < light_states.size() && std::isfinite(state)) {
        light_states[index] = state;
    }
}

float TAnimModel::LightState(unsigned int index) const
{
    return index < light_states.size() ? light_states[index] : 0.f;
}

TAnimLightInfo TAnimModel::LightInfo(unsigned int index) const
{
    if (index >= light_states.size()) {
        return {};
    }
    return {light_states[index], light_levels[index], LightColours[index]};
}

namespace {

std::size_t slot_index(int slot)
{
    return static_cast<std::size_t>(std::clamp(slot, 1, static_cast<int>(TAnimModel::texture_slot_count)) - 1);
}

// The pass bits a skin slot adds when its first texture has alpha.
std::uint32_t skin_alpha_bits(material_ref skin, std::size_t slot)
{
    static constexpr std::uint32_t bits[TAnimModel::texture_slot_count]{0x01010001u, 0x02020002u, 0x04040004u,
                                                                       0x08080008u};
    if (skin == 0 || global_renderer() == nullptr) {
        return 0;
    }
    return global_renderer()->Material_Data(skin).first_texture_has_alpha() ? bits[slot] : 0;
}

// "RRGGBB" of a colour in fractions of 255; "-1" when the sub-model keeps its own.
std::string colour_text(glm::vec3 const &colour)
{
    if (colour.r < 0.f || colour.g < 0.f || colour.b < 0.f) {
        return "-1";
    }
    auto const channel = [](float value) {
        return static_cast<unsigned>(std::lround(std::clamp(value, 0.f, 1.f) * 255.f));
    };
    char text[8];
    std::snprintf(text, sizeof(text), "%02X%02X%02X", channel(colour.r), channel(colour.g), channel(colour.b));
    return text;
}

} // namespace

void TAnimModel::SetReplaceableTexture(int slot, material_ref material)
{
    replaceable_textures[slot_index(slot)] = material;
    texture_flags = skin_alpha_bits(replaceable_textures[0], 0) != 0 ? 0x31310031u : 0x30300030u;
    for (std::size_t other = 1; other < texture_slot_count; ++other) {
        texture_flags |= skin_alpha_bits(replaceable_textures[other], other);
    }
    // a skin with alpha adds its translucent pass to the model's own passes
    render_flags = (Model != nullptr ? Model->flags : render_flags) | (texture_flags & 0x0f0f000fu);
}

material_ref TAnimModel::ReplaceableTexture(int slot) const
{
    return replaceable_textures[slot_index(slot)];
}

float TAnimModel::compute_radius()
{
    // the geometry upload leaves the largest top-level radius on the root
    return Model != nullptr && Model->root != nullptr ? Model->root->bounding_radius : 0.f;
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
    // the reader lower-cases both names unless they were quoted
    write_case_kept_word(stream, model_file);
    stream << ' ';
    write_case_kept_word(stream, TextureName.empty() ? std::string_view("none") : std::string_view(TextureName));
    auto const lights = static_cast<std::size_t>(std::clamp(LightsInUse, 0, static_cast<int>(light_count)));
    if (lights > 0) {
        stream << " lights";
        for (std::size_t index = 0; index < lights; ++index) {
            stream << ' ';
            write_shortest(stream, light_states[index]);
        }
        stream << " lightcolors";
        for (std::size_t index = 0; index < lights; ++index) {
            stream << ' ' << colour_text(LightColours[index]);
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
