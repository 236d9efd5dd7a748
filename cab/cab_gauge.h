// TCabGauge: one animated element of a cab (lever, switch, button, needle, counter drum, wiper).
#pragma once

#include <map>
#include <string>

#include <glm/vec3.hpp>

#include "audio/sound_source.h"

class cParser;
class TDynamicObject;
class TSubModel;

// Animation kinds, from the entry's type word.
namespace gauge_animation {
inline constexpr int none = 0;
inline constexpr int rotate = 1;
inline constexpr int move = 2;
inline constexpr int wiper = 3;
inline constexpr int digital = 4;
} // namespace gauge_animation

class TCabGauge {
public:
    TCabGauge() = default;

    // Back to a freshly constructed gauge, sounds included.
    void Clear();
    // One cab-definition entry, the parser placed after its keyword; factor multiplies the scale
    // and the end scale. Ends with Init.
    void Load(cParser &parser, TDynamicObject *vehicle, double factor = 1.0);
    void Init(TSubModel *first, TSubModel *second, int animation, float scale, float offset, float friction,
              float value, float end_value = -1.f, float end_scale = -1.f, bool interpolate = false);

    void AssignBool(bool const *source);
    void AssignDouble(double const *source);
    void AssignFloat(float const *source);
    void AssignInt(int const *source);
    void AssignOnState(bool const *source);

    // Sets the target and plays the gauge's own sound for the change; false when the value changed
    // but no own sound played.
    bool UpdateValue(float value);
    // UpdateValue, then the fallback when the gauge played none of its own; true only when the
    // fallback played.
    bool UpdateValueWithSound(float value, sound_source *fallback = nullptr);
    // UpdateValue with the bound value; nothing without a source.
    void UpdateFromSource();
    // Target and current value at once: no sound, no movement.
    void PutValue(float value);
    // One frame: movement toward the target (timer_delta), on-state and sub-model animation.
    void Update(bool power = true);
    void UpdateSubmodel(TSubModel *submodel) const;

    float GetValue() const { return Value; }
    float GetDesiredValue() const { return DesiredValue; }
    float GetScaledValue() const;
    // The interaction type: 1 plain, 2 push/impulse/return, 3 push-toggle, 6 delayed.
    int Type() const { return InteractionType; }
    // Centre of the first sub-model in model space; zero without one.
    glm::vec3 Position() const;

    TSubModel *SubModel = nullptr;   // not owned; the name, or name + "_off"
    TSubModel *SubModelOn = nullptr; // not owned; name + "_on", shown while the on-state holds
    int AnimationType = gauge_animation::none;
    int InteractionType = 1;
    float Friction = 0.f; // s; 0 or less jumps
    float DesiredValue = 0.f;
    float Value = 0.f;
    float Offset = 0.f;
    float Scale = 1.f;
    float EndScale = -1.f;
    float EndValue = -1.f;
    bool Interpolate = false;
    char SourceKind = 0;             // 'b', 'd', 'f', 'i' or 0
    void const *Source = nullptr;    // not owned
    bool OnState = false;
    bool const *OnStateSource = nullptr; // not owned
    int PlayFlags = 0; // 2 for good once a fractional target was set
    sound_source SoundTemplate{sound_placement::internal, 7.5f};
    sound_source SoundOn{sound_placement::internal, 7.5f};
    sound_source SoundOff{sound_placement::internal, 7.5f};
    sound_source SoundInc{sound_placement::internal, 7.5f};
    sound_source SoundDec{sound_placement::internal, 7.5f};
    std::map<int, sound_source> NumberedSounds;

private:
    void read_block(cParser &parser);
    void read_numbered_sound(cParser &parser, std::string const &key);
    void bind_submodels(std::string const &name, TDynamicObject const &vehicle);
    void mark_animated();
    void place_sounds();
    void animate_digits(TSubModel &submodel, float scaled) const;
    template <typename Visit> void for_each_placed_sound(Visit visit);
};
