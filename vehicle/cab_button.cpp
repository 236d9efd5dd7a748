// TCabButton: lamp entries, the two-state display with its sounds and the feedback-console bits.
#include "vehicle/cab_button.h"

#include <limits>

#include "core/logs.h"
#include "core/utilities.h"
#include "core/parser.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "vehicle/cab_feedback_hooks.h"
#include "vehicle/dynamic_object.h"

namespace {
char const *const token_delimiters = "\n\r\t ;";
// Adds the comma to the separators, for reading keys inside a braced block.
char const *const block_delimiters = "\n\r\t ,;";
} // namespace

// Assigning a default object drops the bound sub-models, the source and the sounds too, so they
// must be set again afterwards. Pin 35 gives 35 % 32 = 3, hence the mask 1u << 3 = 8.
void TCabButton::Rebuild(int pin)
{
    *this = TCabButton{};
    if (pin >= 0) {
        OutputBits = 1u << (pin % 32);
    }
    apply(true);
}

void TCabButton::Load(cParser &parser, TDynamicObject *vehicle)
{
    auto name = parser.take_string(false, token_delimiters);
    if (name == "{") {
        name = parser.take_string(false, token_delimiters);
        read_block(parser);
    } else {
        name = to_lower_copy(name);
    }
    SoundOn.owner = vehicle;
    SoundOff.owner = vehicle;
    if (vehicle == nullptr) {
        return;
    }
    // The order is cab, interior, body, and the first model holding either sub-model wins, so a
    // name present in two models binds to the earlier one.
    if (!Init(name, vehicle->CabModel, false) && !Init(name, vehicle->InteriorModel, false) &&
        !Init(name, vehicle->Model, false)) {
        report_error("Bad model: failed to locate sub-model \"" + name + "\" in 3d model(s) of \"" + vehicle->Name +
                         "\"",
                     log_types::model);
    }
    auto const position = Position();
    // An offset read from the block is kept; a sound still at zero is moved to the lamp.
    for (auto *sound : {&SoundOn, &SoundOff}) {
        if (sound->get_offset() == glm::vec3(0.f)) {
            sound->offset(position);
        }
    }
}

void TCabButton::read_block(cParser &parser)
{
    for (;;) {
        auto const key = parser.take_string(true, block_delimiters);
        // An empty token ends the block as well, so the loop does not depend on a closing brace.
        if (key.empty() || key == "}") {
            return;
        }
        if (key == "soundinc:") {
            SoundOn.deserialize(parser, 0, 0, 100);
        } else if (key == "sounddec:") {
            SoundOff.deserialize(parser, 0, 0, 100);
        }
    }
}

bool TCabButton::Init(std::string const &name, TModel3d *model, bool state)
{
    if (model == nullptr) {
        return false;
    }
    SubmodelOn = model->FindSubModel(name + "_on");
    SubmodelOff = model->FindSubModel(name + "_off");
    // Stored before apply compares it, so binding plays no sound unless an assigned Source
    // disagrees.
    State = state;
    apply(true);
    return HasParts();
}

void TCabButton::AssignBool(bool const *source) { Source = source; }

// Meant for buttons without a Source: apply reads an assigned one again at once, and its value
// replaces the one given here.
void TCabButton::Turn(bool state)
{
    if (state == State) {
        return;
    }
    State = state;
    (State ? SoundOn : SoundOff).play(0);
    apply(true);
}

void TCabButton::Update(bool power) { apply(power); }

// Shared by binding, Turn and the frame update; a sound plays only when the state changes. Without
// a Source, lost power clears State itself, so the lamp stays dark after power returns until
// Turn(true).
void TCabButton::apply(bool power)
{
    bool const on = power && (Source != nullptr ? *Source : State);
    if (on != State) {
        State = on;
        (State ? SoundOn : SoundOff).play(0);
    }
    if (SubmodelOn != nullptr) {
        SubmodelOn->visible = State ? 1 : 0;
    }
    if (SubmodelOff != nullptr) {
        SubmodelOff->visible = State ? 0 : 1;
    }
    // Every update, so a bit that something else cleared comes back with the lamp.
    if (OutputBits != 0) {
        if (State) {
            cab_feedback_bits_set(OutputBits);
        } else {
            cab_feedback_bits_reset(OutputBits);
        }
    }
}

void TCabButton::SetGain(float gain)
{
    SoundOn.gain(gain);
    SoundOff.gain(gain);
}

glm::vec3 TCabButton::Position() const
{
    auto const *const submodel = SubmodelOn != nullptr ? SubmodelOn : SubmodelOff;
    return submodel != nullptr ? submodel->GeometryCentre(std::numeric_limits<float>::max()) : glm::vec3(0.f);
}
