// TCabGauge: entry reading, value setting with its sounds, movement and sub-model animation.
#include "cab/cab_gauge.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/logs.h"
#include "core/parser.h"
#include "core/timer.h"
#include "core/utilities.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "vehicle/dynamic_object.h"

namespace {
// The first set keeps commas inside a token, the block set also splits at them, and the
// soundproofing set drops square brackets too, so six values written as "[1, 2, ...]" read as
// plain numbers.
char const *const token_delimiters = "\n\r\t ;";
char const *const block_delimiters = "\n\r\t ,;";
char const *const soundproofing_delimiters = "\n\r\t ,;[]";
// The minus sign is included so that a key such as "sound-1:" yields -1; whether the run found is
// really a number is left to from_chars.
constexpr std::string_view number_characters = "-1234567890";
constexpr glm::vec3 turn_axis{0.f, 1.f, 0.f};

int animation_of(std::string_view word)
{
    // The "var" words move in the same way as the plain ones. What sets them apart is the end
    // value and end scale, which Load reads by testing the type word itself.
    if (word == "rot" || word == "rotvar") {
        return gauge_animation::rotate;
    }
    if (word == "mov" || word == "movvar") {
        return gauge_animation::move;
    }
    if (word == "wip") {
        return gauge_animation::wiper;
    }
    if (word == "dgt") {
        return gauge_animation::digital;
    }
    // An unknown word gives a gauge that still holds values and plays sounds but never turns or
    // shifts its sub-model.
    return gauge_animation::none;
}

int interaction_of(std::string_view word)
{
    if (word == "push" || word == "impulse" || word == "return") {
        return 2;
    }
    if (word == "pushtoggle") {
        return 3;
    }
    if (word == "delayed") {
        return 6;
    }
    return 1;
}

// Hundredths, the resolution at which a new value counts as a change.
int hundredths(float value) { return saturated_int(std::round(static_cast<double>(value) * 100.0)); }

bool starts_with_digit(TSubModel const &submodel)
{
    // The empty check must come first, as front() needs a character. Only the first character
    // counts, and its range of '0' to '9' is what keeps the index in animate_digits within the ten
    // shown characters.
    return !submodel.name.empty() && submodel.name.front() >= '0' && submodel.name.front() <= '9';
}

void read_sound(sound_source &sound, cParser &parser) { sound.deserialize(parser, 0, 0, 100); }
} // namespace

// Sub-model pointers and bound sources go as well, so the gauge has to be loaded and assigned
// again before it shows anything.
void TCabGauge::Clear() { *this = TCabGauge{}; }

// The reading order is the format: name, type word, scale, offset, friction, then the two end
// values for a "var" type, and last the rest of the block. Taking a token too many or too few here
// shifts everything that follows.
void TCabGauge::Load(cParser &parser, TDynamicObject *vehicle, double factor)
{
    auto name = parser.take_string(false, token_delimiters);
    bool const block = name == "{";
    if (block) {
        name = parser.take_string(false, token_delimiters);
    } else {
        // Only a plain entry's name is lowercased here; a name inside a block is used as the
        // parser returned it.
        name = to_lower_copy(name);
    }
    auto const type_word = parser.take_string(true, token_delimiters);
    auto scale = parser.take_double(true, token_delimiters);
    auto const offset = parser.take_double(true, token_delimiters);
    auto const friction = parser.take_double(true, token_delimiters);
    bool const interpolate = type_word == "rotvar" || type_word == "movvar";
    double end_value = -1.0;
    double end_scale = -1.0;
    if (interpolate) {
        end_value = parser.take_double(true, token_delimiters);
        end_scale = parser.take_double(true, token_delimiters) * factor;
    }
    scale *= factor;
    if (block) {
        read_block(parser);
    }
    // This has to follow read_block, which creates the numbered sounds; any added later would have
    // no owner.
    for_each_placed_sound([vehicle](sound_source &sound) { sound.owner = vehicle; });

    SubModel = nullptr;
    SubModelOn = nullptr;
    if (vehicle != nullptr) {
        bind_submodels(name, *vehicle);
    }
    // Init comes last because it marks the sub-models and places the sounds, and both need the
    // pointers bound above.
    Init(SubModel, SubModelOn, animation_of(type_word), static_cast<float>(scale), static_cast<float>(offset),
         static_cast<float>(friction), 0.f, static_cast<float>(end_value), static_cast<float>(end_scale), interpolate);
}

void TCabGauge::read_block(cParser &parser)
{
    std::array<float, 6> soundproofing{};
    bool soundproofing_given = false;
    // The loop ends at the closing brace or at an empty token, so a block that is never closed
    // still stops when the input runs out.
    for (;;) {
        auto const key = parser.take_string(true, block_delimiters);
        if (key.empty() || key == "}") {
            break;
        }
        if (key == "type:") {
            InteractionType = interaction_of(parser.take_string(true, block_delimiters));
        } else if (key == "soundinc:") {
            read_sound(SoundInc, parser);
        } else if (key == "sounddec:") {
            read_sound(SoundDec, parser);
        } else if (key == "soundon:") {
            read_sound(SoundOn, parser);
        } else if (key == "soundoff:") {
            read_sound(SoundOff, parser);
        } else if (key == "soundproofing:") {
            for (auto &value : soundproofing) {
                value = parser.take_float(true, soundproofing_delimiters);
            }
            // The values are only remembered here and applied after the loop, so they also reach
            // sounds listed further down in the block.
            soundproofing_given = true;
        } else if (key.starts_with("sound") && key.find_first_of(number_characters) != std::string::npos) {
            read_numbered_sound(parser, key);
        }
        // any other key is skipped; its value, if any, is read as the next key
    }
    if (soundproofing_given) {
        for_each_placed_sound([&soundproofing](sound_source &sound) {
            // A sound that already has soundproofing of its own keeps it; the block's values only
            // fill the gaps.
            if (!sound.soundproofing_set) {
                sound.soundproofing = soundproofing;
                sound.soundproofing_set = true;
            }
        });
    }
}

void TCabGauge::read_numbered_sound(cParser &parser, std::string const &key)
{
    // For "sound3:" the run is "3" and the number 3. For "sound1-2:" the run is "1-2", of which
    // from_chars takes the leading 1. With no character after the run, last is npos and substr
    // stops at the end of the key.
    auto const first = key.find_first_of(number_characters);
    auto const last = key.find_first_not_of(number_characters, first);
    std::string_view const run = std::string_view(key).substr(first, last - first);
    int number = 0;
    if (std::from_chars(run.data(), run.data() + run.size(), number).ec != std::errc{}) {
        return; // a lone '-' or a number outside the int range means nothing
    }
    sound_source sound = SoundTemplate;
    read_sound(sound, parser);
    // The first sound given for a number wins. A duplicate has been read from the parser by now,
    // so its tokens are not mistaken for keys, and is then dropped.
    NumberedSounds.try_emplace(number, std::move(sound));
}

void TCabGauge::bind_submodels(std::string const &name, TDynamicObject const &vehicle)
{
    // The order sets the priority: the cab model is searched for both the plain name and "_off"
    // before the interior model is tried at all.
    std::array<TModel3d *, 2> const models{vehicle.CabModel, vehicle.InteriorModel};
    for (auto *model : models) {
        if (model == nullptr) {
            continue;
        }
        SubModel = model->FindSubModel(name);
        if (SubModel == nullptr) {
            SubModel = model->FindSubModel(name + "_off");
        }
        if (SubModel != nullptr) {
            break;
        }
    }
    if (SubModel == nullptr) {
        report_error("Bad model: failed to locate sub-model \"" + name + "\" in 3d model(s) of \"" + vehicle.Name +
                         "\"",
                     log_types::model);
    }
    // The "_on" part is looked up on its own, so it may come from the other model than SubModel,
    // or exist without it. Code that uses the pair has to check each pointer.
    for (auto *model : models) {
        if (model != nullptr && (SubModelOn = model->FindSubModel(name + "_on")) != nullptr) {
            break;
        }
    }
}

void TCabGauge::Init(TSubModel *first, TSubModel *second, int animation, float scale, float offset, float friction,
                     float value, float end_value, float end_scale, bool interpolate)
{
    SubModel = first;
    SubModelOn = second;
    AnimationType = animation;
    Scale = scale;
    Offset = offset;
    Friction = friction;
    Value = value;
    EndValue = end_value;
    EndScale = end_scale;
    Interpolate = interpolate;
    // Both calls read the members set above: the flags depend on AnimationType and the sound
    // position on SubModel.
    mark_animated();
    place_sounds();
}

void TCabGauge::mark_animated()
{
    for (auto *submodel : {SubModel, SubModelOn}) {
        if (submodel == nullptr) {
            continue;
        }
        if (AnimationType != gauge_animation::digital) {
            submodel->flags |= submodel_flags::animated;
            continue;
        }
        // A counter turns only its digit-named children, so they get the flag instead of the
        // parent.
        for (auto *child = submodel->child; child != nullptr; child = child->next) {
            if (starts_with_digit(*child)) {
                child->flags |= submodel_flags::animated;
            }
        }
    }
}

template <typename Visit> void TCabGauge::for_each_placed_sound(Visit visit)
{
    visit(SoundInc);
    visit(SoundDec);
    visit(SoundOn);
    visit(SoundOff);
    for (auto &[number, sound] : NumberedSounds) {
        visit(sound);
    }
}

void TCabGauge::place_sounds()
{
    auto const position = Position();
    for_each_placed_sound([&position](sound_source &sound) {
        // A zero offset stands for "not placed yet". Sounds with an offset of their own stay put,
        // and without a sub-model the position is zero, so nothing changes.
        if (sound.get_offset() == glm::vec3(0.f)) {
            sound.offset(position);
        }
    });
}

void TCabGauge::AssignBool(bool const *source)
{
    // Source has lost its type, so SourceKind must be set along with it: UpdateFromSource picks
    // its cast by that letter. The pointed-to value has to outlive the binding.
    Source = source;
    SourceKind = 'b';
}

void TCabGauge::AssignDouble(double const *source)
{
    Source = source;
    SourceKind = 'd';
}

void TCabGauge::AssignFloat(float const *source)
{
    Source = source;
    SourceKind = 'f';
}

void TCabGauge::AssignInt(int const *source)
{
    Source = source;
    SourceKind = 'i';
}

void TCabGauge::AssignOnState(bool const *source) { OnStateSource = source; }

bool TCabGauge::UpdateValue(float value)
{
    if (!std::isfinite(value)) {
        // True means "no fallback wanted", so a NaN or infinite value is dropped silently and the
        // old target stays.
        return true;
    }
    auto const next = hundredths(value);
    // 0.501 and 0.5 both give 50, so nothing happens. DesiredValue is left alone in that case,
    // which lets a slow drift add up until it crosses a hundredth.
    if (next == hundredths(DesiredValue)) {
        return true;
    }
    DesiredValue = value;
    // Whole targets look for a numbered sound: 3.0 gives 300 and key 3. A target of 0.5 gives 50,
    // never matches one, and switches PlayFlags for later sounds too.
    if (next % 100 != 0) {
        PlayFlags = 2;
    } else if (auto const found = NumberedSounds.find(next / 100); found != NumberedSounds.end()) {
        found->second.play(0);
        return true;
    }
    sound_source *sound = nullptr;
    // The direction is taken from the position shown now, not from the previous target, so a
    // reversal in mid-movement sounds according to where the gauge really stands.
    if (value > Value) {
        sound = &SoundInc;
    } else if (value < Value) {
        sound = &SoundDec;
    }
    if (sound == nullptr || sound->empty()) {
        return false;
    }
    sound->play(PlayFlags);
    return true;
}

bool TCabGauge::UpdateValueWithSound(float value, sound_source *fallback)
{
    if (UpdateValue(value) || fallback == nullptr) {
        return false;
    }
    fallback->play(PlayFlags);
    return true;
}

void TCabGauge::UpdateFromSource()
{
    if (Source == nullptr) {
        return;
    }
    switch (SourceKind) {
    case 'b':
        // The result is ignored, so a bound gauge plays its own sounds but never a fallback.
        UpdateValue(*static_cast<bool const *>(Source) ? 1.f : 0.f);
        break;
    case 'd':
        UpdateValue(static_cast<float>(*static_cast<double const *>(Source)));
        break;
    case 'f':
        UpdateValue(*static_cast<float const *>(Source));
        break;
    case 'i':
        UpdateValue(static_cast<float>(*static_cast<int const *>(Source)));
        break;
    default:
        break;
    }
}

void TCabGauge::PutValue(float value)
{
    // A NaN would never equal itself, and Update would keep trying to reach it.
    if (!std::isfinite(value)) {
        return;
    }
    DesiredValue = value;
    Value = value;
}

void TCabGauge::Update(bool power)
{
    if (Value != DesiredValue) {
        auto const delta = static_cast<float>(timer_delta());
        // Each frame covers delta / Friction of the remaining way: with friction 0.2 and a frame
        // of 0.02 s, a tenth. Frames of half the friction time or longer jump straight to the
        // target, so the step cannot overshoot.
        if (Friction > 0.f && Friction * 0.5f > delta) {
            Value += (DesiredValue - Value) * delta / Friction;
            // The approach only ever closes part of the gap, so the last bit is snapped to end the
            // movement.
            if (std::abs(DesiredValue - Value) <= 0.0001f) {
                Value = DesiredValue;
            }
        } else {
            Value = DesiredValue;
        }
    }
    // Losing power counts as switching off, so SoundOff plays once then, and SoundOn again when
    // power returns with the source still true.
    bool const on = power && OnStateSource != nullptr && *OnStateSource;
    if (on != OnState) {
        (on ? SoundOn : SoundOff).play(0);
        OnState = on;
    }
    if (SubModelOn != nullptr) {
        SubModelOn->visible = on ? 1 : 0;
        if (SubModel != nullptr) {
            SubModel->visible = on ? 0 : 1;
        }
    }
    UpdateSubmodel(SubModel);
    UpdateSubmodel(SubModelOn);
}

float TCabGauge::GetScaledValue() const
{
    if (!Interpolate) {
        return Scale * Value + Offset;
    }
    // A zero end value gives 0/0 at value 0, which counts as the start of the range.
    float t = 0.f;
    if (EndValue != 0.f) {
        // The scale itself is blended along the range. With Scale 1, EndScale 2, EndValue 10 and
        // Value 5, t is 0.5 and the result 1.5 * 5 = 7.5 plus Offset; beyond 10 the scale stays at
        // 2.
        t = std::clamp(Value / EndValue, 0.f, 1.f);
    } else if (Value > 0.f) {
        t = 1.f;
    }
    return ((1.f - t) * Scale + t * EndScale) * Value + Offset;
}

glm::vec3 TCabGauge::Position() const { return SubModel != nullptr ? SubModel->GeometryCentre(1.f) : glm::vec3(0.f); }

void TCabGauge::UpdateSubmodel(TSubModel *submodel) const
{
    if (submodel == nullptr) {
        return;
    }
    auto const scaled = GetScaledValue();
    switch (AnimationType) {
    case gauge_animation::rotate:
        // The scaled value counts full turns, so 0.25 is 90 degrees.
        submodel->SetAxisRotation(turn_axis, scaled * 360.f);
        break;
    case gauge_animation::move:
        submodel->SetOffset({0.f, 0.f, scaled});
        break;
    case gauge_animation::wiper: {
        auto *part = submodel;
        // The same angle goes to the sub-model, its first child and that one's first child; a
        // shorter chain just ends early.
        for (int level = 0; level < 3 && part != nullptr; ++level, part = part->child) {
            part->SetAxisRotation(turn_axis, scaled * 360.f);
        }
        break;
    }
    case gauge_animation::digital:
        animate_digits(*submodel, scaled);
        break;
    default:
        break;
    }
}

void TCabGauge::animate_digits(TSubModel &submodel, float scaled) const
{
    // Nine zeros in front of the number, then its last ten characters; on the stack, as this
    // runs for every counter every frame.
    std::array<char, 24> text{};
    // The zeros guarantee ten characters before the end even for a one-digit number, so end - 10
    // never points before the buffer. The longest int takes 11 characters, and 9 + 11 fits into
    // 24.
    std::fill_n(text.begin(), 9, '0');
    auto const number = saturated_int(std::floor(static_cast<double>(scaled)));
    auto *const end = std::to_chars(text.data() + 9, text.data() + text.size(), number).ptr;
    char const *const shown = end - 10;
    for (auto *child = submodel.child; child != nullptr; child = child->next) {
        if (starts_with_digit(*child)) {
            // A minus sign shows as the turn of its code's distance from '0'.
            auto const character = shown[9 - (child->name.front() - '0')];
            // The child named "0" shows the units and "1" the tens. For 42 the units drum turns by
            // 2 * -36 = -72 degrees and the tens drum by -144.
            child->SetAxisRotation(turn_axis, static_cast<float>(character - '0') * -36.f);
        }
    }
}
