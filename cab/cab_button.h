// TCabButton: a two-state part shown by an "_on" and an "_off" sub-model, a cab lamp or a vehicle's own part.
#pragma once

#include <string>

#include "audio/sound_source.h"

class TModel3d;
class TSubModel;

// Stand-in until the cab issue: binding, state and visibility only. It reads no lamp entry, plays
// no sound, follows no bound bool and drives no feedback console.
class TCabButton {
public:
    TCabButton() = default;

    // Binds name + "_on" and name + "_off" in the model, sets the state and shows it; true when
    // either sub-model exists, false at once without a model.
    bool Init(std::string const &name, TModel3d *model, bool state);
    bool HasParts() const { return SubmodelOn != nullptr || SubmodelOff != nullptr; }
    // Stores a changed state and shows it.
    void Turn(bool state);
    bool GetValue() const { return State; }

    TSubModel *SubmodelOn = nullptr;  // not owned
    TSubModel *SubmodelOff = nullptr; // not owned
    bool State = false;
    bool const *Source = nullptr;     // not owned
    int OutputBits = 0;
    sound_source SoundOn{1, 7.5};
    sound_source SoundOff{1, 7.5};

private:
    void show();
};
