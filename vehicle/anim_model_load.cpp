// Reading of a "model" node body: model and skin names, light states and colours, angles, transitions.
#include "vehicle/anim_model.h"

#include <cstdlib>
#include <string>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/parser.h"
#include "core/parser_numbers.h"
#include "core/utilities.h"
#include "gfx/gfx_renderer.h"
#include "resources/model3d.h"
#include "resources/model_cache.h"
#include "resources/submodel.h"

namespace {

// Inside a light list these words end the list instead of counting as values. "endmodel" is among
// them so that a list at the end of the body cannot run on into whatever follows the node.
bool is_body_keyword(std::string const &token)
{
    return token == "endmodel" || token == "lights" || token == "lightcolors" || token == "angles" ||
           token == "notransition";
}

// "RRGGBB" as fractions of 255; "-1" (or anything unreadable) keeps the sub-model's own colour.
glm::vec3 light_colour(std::string const &token)
{
    if (token == "-1") {
        return glm::vec3(-1.f);
    }
    char *end = nullptr;
    auto const value = std::strtoul(token.c_str(), &end, 16);
    // No hex digits at all, or a value above six digits, gives the -1 colour. "ff8000" becomes
    // (255, 128, 0) / 255, about (1, 0.5, 0).
    if (end == token.c_str() || value > 0xffffffUL) {
        return glm::vec3(-1.f);
    }
    return glm::vec3(static_cast<float>((value >> 16) & 0xff), static_cast<float>((value >> 8) & 0xff),
                     static_cast<float>(value & 0xff)) /
           255.f;
}

std::string two_digits(int index)
{
    // Valid for 0 to 99 only: 7 gives "07" and 12 gives "12", the form used in the light sub-model
    // names.
    return std::string(1, static_cast<char>('0' + index / 10)) + static_cast<char>('0' + index % 10);
}

} // namespace

void TAnimModel::load_skin()
{
    if (TextureName.empty() || TextureName == "none" || TextureName.starts_with('*') ||
        global_renderer() == nullptr || !is_path_inside_data_tree(TextureName)) {
        return;
    }
    auto const skin = global_renderer()->Lookup_Material(to_lower_copy(TextureName), true);
    // A zero handle leaves the replaceable texture as it was.
    if (skin == 0) {
        return;
    }
    SetReplaceableTexture(1, skin);
}

int TAnimModel::SubmodelCount() const
{
    // Counts the root and its siblings; children are not visited.
    int count = 0;
    for (auto const *node = Model != nullptr ? Model->root : nullptr; node != nullptr; node = node->next) {
        ++count;
    }
    return count;
}

TSubModel *TAnimModel::Submodel(int index) const
{
    auto *node = Model != nullptr ? Model->root : nullptr;
    for (; node != nullptr && index > 0; --index) {
        node = node->next;
    }
    // A negative index skips the loop and fails this test, and one past the end has already run
    // the node to null, so both give null.
    return index == 0 ? node : nullptr;
}

bool TAnimModel::Load(cParser &input, bool quiet)
{
    LightColours.fill(glm::vec3(-1.f));
    ModelName = normalise_path_separators(input.take_string());
    TextureName = normalise_path_separators(input.take_string());
    if (TextureName.starts_with('*')) {
        LightTextureName = TextureName.substr(1);
    }
    // A name from content may not leave the data tree; the resolver reports the refusal.
    bool const allowed = is_path_inside_data_tree(ModelName) ||
                         !resolve_file_path(ModelName, path_origin::content).empty();
    Model = allowed && !ModelName.empty() ? model_cache::find_or_load(ModelName, false, false) : nullptr;
    if (Model != nullptr) {
        render_flags = Model->flags;
        // LightsInUse ends as the highest index found plus one, so gaps count: with only lights 00
        // and 02 present it is 3.
        for (int i = 0; i < static_cast<int>(light_count); ++i) {
            auto const at = static_cast<std::size_t>(i);
            lights_on[at] = Model->FindSubModel("Light_On" + two_digits(i));
            lights_off[at] = Model->FindSubModel("Light_Off" + two_digits(i));
            if (lights_on[at] != nullptr || lights_off[at] != nullptr) {
                LightsInUse = i + 1;
            }
        }
        load_skin();
    } else if (ModelName != "notload" && !quiet) {
        report_error("Missed file: " + ModelName);
    }

    auto token = input.take_string();
    // Each branch must leave the next unread keyword in token. A light list stops on the keyword
    // that ended it, so that one is handled here without another read.
    while (!token.empty() && token != "endmodel") {
        if (token == "lights" || token == "lightcolors") {
            bool const colours = token == "lightcolors";
            int index = 0;
            for (token = input.take_string(); !token.empty() && !is_body_keyword(token);
                 token = input.take_string(), ++index) {
                // Surplus values are still consumed, because continue runs the loop's step;
                // stopping here would leave them to be taken for keywords.
                if (index >= LightsInUse || index >= static_cast<int>(light_count)) {
                    continue;
                }
                if (colours) {
                    LightColours[static_cast<std::size_t>(index)] = light_colour(token);
                } else {
                    SetLightState(static_cast<unsigned>(index), token_to_float(token));
                }
            }
        } else if (token == "angles") {
            Angles.x = input.take_float();
            Angles.y = input.take_float();
            Angles.z = input.take_float();
            token = input.take_string();
        } else {
            // Any other unknown word is passed over one token at a time.
            if (token == "notransition") {
                Transition = false;
            }
            token = input.take_string();
        }
    }
    // Taken after the whole body, since "angles" may stand anywhere in it. The result is true even
    // when the model was not found.
    Heading = Angles.y;
    return true;
}
