// TCabButton: a two-state part shown by an "_on" and an "_off" sub-model, a cab lamp or a vehicle's own part.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "audio/sound_source.h"

class cParser;
class TDynamicObject;
class TModel3d;
class TSubModel;

class TCabButton {
public:
    TCabButton() = default;

    // A fresh button in place; pin >= 0 mirrors the state on console bit (pin mod 32), -1 none.
    void Rebuild(int pin);
    // One lamp entry, the parser placed after its keyword.
    void Load(cParser &parser, TDynamicObject *vehicle);
    // Binds name + "_on" and name + "_off" in the model, sets the state and shows it; true when
    // either sub-model exists, false at once without a model.
    bool Init(std::string const &name, TModel3d *model, bool state);
    void AssignBool(bool const *source);
    // A changed state is stored, sounded and shown.
    void Turn(bool state);
    // Once per frame: follows the source (off without power), shows the state, drives the console bits.
    void Update(bool power = true);
    void SetGain(float gain);
    // Centre of the "_on" sub-model, else of the "_off" one, in model space; zero without either.
    glm::vec3 Position() const;

    bool HasParts() const { return SubmodelOn != nullptr || SubmodelOff != nullptr; }
    bool GetValue() const { return State; }

    TSubModel *SubmodelOn = nullptr;  // not owned
    TSubModel *SubmodelOff = nullptr; // not owned
    bool State = false;
    bool const *Source = nullptr;     // not owned
    std::uint32_t OutputBits = 0;     // feedback-console bits; 0 none
    sound_source SoundOn{sound_placement::internal, 7.5f};
    sound_source SoundOff{sound_placement::internal, 7.5f};

private:
    void read_block(cParser &parser);
    void apply(bool power);
};
