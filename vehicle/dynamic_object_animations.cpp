// TDynamicObject's animation updaters, keyframe inputs and the order in which they run before drawing.
#include "vehicle/dynamic_object.h"

#include "vehicle/vehicle_animation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <glm/ext/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include "core/settings.h"
#include "physics/vehicle_physics.h"
#include "resources/anim2.h"
#include "resources/submodel.h"

namespace {

// Beyond this squared camera distance nothing of a vehicle is animated.
constexpr double animation_distance_squared = 160000.0;

// Floor, unlike truncation, keeps negative input in the range from 0 up to 1: -0.25 gives 0.75, so
// a phase taken from an angle that runs backwards still wraps the right way.
double fraction(double value) { return value - std::floor(value); }

// Sides by the part number's lowest bit.
float door_position(TVehiclePhysics const &physics, int index)
{
    return physics.Doors[static_cast<std::size_t>(index & 1)].Position;
}

float step_position(TVehiclePhysics const &physics, int index)
{
    return physics.Doors[static_cast<std::size_t>(index & 1)].StepPosition;
}

// Only the mirrors at the occupied cab's end open.
double mirror_opening(TVehiclePhysics const &physics, std::array<double, 2> const &positions, int index)
{
    // With no cab occupied (0) neither half of the condition holds and the result is 0. For cab >
    // 0 the indices below rear_mirror_index count, for cab < 0 the next rear_mirror_index ones,
    // and the lowest bit then picks the side.
    int const cab = physics.OccupiedCab;
    bool const shown = (cab > 0 && index < rear_mirror_index) ||
                       (cab < 0 && index >= rear_mirror_index && index < 2 * rear_mirror_index);
    return shown ? positions[static_cast<std::size_t>(index & 1)] : 0.0;
}

} // namespace

void TDynamicObject::UpdateAxle(TAnim &record)
{
    if (record.Submodel == nullptr) {
        return;
    }
    // The group indexes both wheel arrays, so an out-of-range number is pulled to the nearest of
    // 0, 1 and 2 instead of reading past them.
    auto const group = static_cast<std::size_t>(std::clamp(record.Group, 0, 2));
    record.Submodel->SetAxisRotation({1.f, 0.f, 0.f}, static_cast<float>(WheelAngles[group]));
    // The second matrix turns about the same axis by the group's rate, read as degrees, and
    // replaces the previous one on every call. UpdateKeyframeAnimations fills the same field from
    // its second sample.
    record.Submodel->extra_transform = std::make_shared<glm::mat4>(glm::rotate(
        glm::mat4(1.f), glm::radians(static_cast<float>(WheelAngleRates[group])), glm::vec3(1.f, 0.f, 0.f)));
}


void TDynamicObject::UpdateDoorSlide(TAnim &record)
{
    if (record.Submodel != nullptr) {
        record.Submodel->SetOffsetDouble({0.0, 0.0, door_position(*Physics, record.Index)});
    }
}

void TDynamicObject::UpdateDoorRotate(TAnim &record)
{
    if (record.Submodel != nullptr) {
        record.Submodel->SetAxisRotation({1.f, 0.f, 0.f}, door_position(*Physics, record.Index));
    }
}

void TDynamicObject::UpdateDoorFold(TAnim &record)
{
    if (record.Submodel == nullptr) {
        return;
    }
    float const p = door_position(*Physics, record.Index);
    record.Submodel->SetAxisRotation({0.f, 0.f, 1.f}, p);
    auto *second = record.Submodel->child;
    if (second == nullptr) {
        return;
    }
    // The second leaf turns back by twice the first leaf's angle: p = 40 gives 40 and -80 about
    // the same axis. A door without a child or grandchild folds as far as its parts go.
    second->SetAxisRotation({0.f, 0.f, 1.f}, -2.f * p);
    if (second->child != nullptr) {
        second->child->SetAxisRotation({0.f, 1.f, 0.f}, p);
    }
}

void TDynamicObject::UpdateDoorPlug(TAnim &record)
{
    if (record.Submodel == nullptr) {
        return;
    }
    // out across the body first, then along it
    float const p = door_position(*Physics, record.Index);
    float const m = Physics->DoorMaxShiftPlug;
    // The outward shift runs at double speed and stops at m; the slide starts once p passes m / 2,
    // which is just when the outward shift is complete. With m = 0.1, p = 0.03 gives 0.06 out and
    // 0 along, p = 0.05 gives 0.1 and 0, p = 0.5 gives 0.1 and 0.45.
    record.Submodel->SetOffsetDouble({std::min(m, 2.f * p), 0.0, std::max(p - m / 2.f, 0.f)});
}

void TDynamicObject::UpdateStepSlide(TAnim &record)
{
    if (record.Submodel != nullptr) {
        record.Submodel->SetOffsetDouble({step_position(*Physics, record.Index) * Physics->PlatformMaxShift, 0.0, 0.0});
    }
}

void TDynamicObject::UpdateStepRotate(TAnim &record)
{
    if (record.Submodel != nullptr) {
        // PlatformMaxShift serves as an angle in degrees here, while UpdateStepSlide uses the same
        // value as a distance.
        float const angle = step_position(*Physics, record.Index) * Physics->PlatformMaxShift;
        record.Submodel->SetAxisRotation({0.f, 1.f, 0.f}, angle);
    }
}

void TDynamicObject::UpdateMirror(TAnim &record)
{
    if (record.Submodel != nullptr) {
        double const opening = mirror_opening(*Physics, MirrorPositions, record.Index);
        record.Submodel->SetAxisRotation({0.f, 1.f, 0.f}, static_cast<float>(opening * Physics->MirrorMaxShift));
    }
}

void TDynamicObject::UpdatePantograph(TAnim &record)
{
    if (record.Slots == nullptr || record.Pantograph == nullptr) {
        return;
    }
    auto const &pantograph = *record.Pantograph;
    // The arm angles are in radians and SetAxisRotation takes degrees. Subtracting the rest angles
    // makes a pantograph at rest leave its submodels unturned.
    auto const lower = static_cast<float>(glm::degrees(pantograph.LowerArmAngle - pantograph.RestAngle));
    auto const upper = static_cast<float>(glm::degrees(pantograph.UpperArmAngle - pantograph.UpperArmAngleRest));
    struct slot_turn {
        glm::vec3 axis;
        float angle;
    };
    // The order matches record.Slots. With lower = 10 and upper = 20 the slots turn by 10, 10, 30,
    // 30 and 20 degrees, and the axis sign sets the direction of each.
    slot_turn const turns[5]{{{-1.f, 0.f, 0.f}, lower},
                             {{1.f, 0.f, 0.f}, lower},
                             {{1.f, 0.f, 0.f}, upper + lower},
                             {{-1.f, 0.f, 0.f}, upper + lower},
                             {{-1.f, 0.f, 0.f}, upper}};
    for (int slot = 0; slot < 5; ++slot) {
        if (record.Slots[slot] != nullptr) {
            record.Slots[slot]->SetAxisRotation(turns[slot].axis, turns[slot].angle);
        }
    }
}

// The first value feeds the sample used as the submodel's matrix, the second the one stored in
// extra_transform. They differ for wheels alone; the other kinds return one value twice.
std::pair<float, float> TDynamicObject::AnimationInput(int kind, int index) const
{
    switch (kind) {
    case 0: {
        if (index < 0 || index > 2) {
            throw std::runtime_error("Illegal wheel index");
        }
        auto const i = static_cast<std::size_t>(index);
        // Degrees become a share of one turn: 450 gives 0.25 and -90 gives 0.75.
        return {static_cast<float>(fraction(WheelAngles[i] / 360.0)),
                static_cast<float>(fraction(WheelAngleRates[i] / 360.0))};
    }
    case 1: {
        float const p = door_position(*Physics, index);
        return {p, p};
    }
    case 3: {
        if (index != 0 && index != 1) {
            throw std::runtime_error("Illegal coupler index");
        }
        // An elongation of -0.06 gives 0.03, a stretched coupler gives 0, and a nonzero
        // TypeOverride also gives 0. Raising a negative DmaxB to 0 keeps the upper bound from
        // falling below the lower one, which std::clamp does not allow.
        auto const &coupler = Physics->Couplers[static_cast<std::size_t>(index)];
        // half of the pressed gap, up to the buffer's travel
        double const travel =
            coupler.TypeOverride != 0 ? 0.0 : std::clamp(-coupler.Elongation / 2.0, 0.0, std::max(coupler.DmaxB, 0.0));
        return {static_cast<float>(travel), static_cast<float>(travel)};
    }
    case 5: {
        if (PantographAnimations == nullptr || index < 0 || index >= AnimationCounts[5]) {
            throw std::runtime_error("Illegal pantograph index");
        }
        auto const height = static_cast<float>(PantographAnimations[index].Pantograph->Height);
        return {height, height};
    }
    case 7: {
        float const q = step_position(*Physics, index);
        return {q, q};
    }
    case 8: {
        auto const c = static_cast<float>(mirror_opening(*Physics, MirrorPositions, index));
        return {c, c};
    }
    case 9: {
        // Maps the reverser onto the range 0 to 1: -1 gives 0, neutral gives 0.5 and 1 gives 1.
        float const cutoff = static_cast<float>(Physics->ReverserPos) * 0.5f + 0.5f;
        return {cutoff, cutoff};
    }
    default: return {0.f, 0.f};
    }
}

void TDynamicObject::UpdateKeyframeAnimations()
{
    for (auto &entry : KeyframeAnimations) {
        // The sample arrays below hold two values, so an entry with another input count is passed
        // over and keeps its last pose.
        if (entry.InputCount != 1 && entry.InputCount != 2) {
            continue;
        }
        float first[2]{};
        float second[2]{};
        for (int i = 0; i < entry.InputCount; ++i) {
            auto const at = static_cast<std::size_t>(i);
            auto const values = AnimationInput(entry.InputKinds[at], entry.InputIndices[at]);
            first[at] = values.first * entry.InputScales[at];
            second[at] = values.second * entry.InputScales[at];
        }
        auto const count = static_cast<std::size_t>(entry.InputCount);
        entry.Submodel->SetMatrixAnimation(entry.Animation->Sample(first, count));
        entry.Submodel->extra_transform = std::make_shared<glm::mat4>(entry.Animation->Sample(second, count));
    }
}

void TDynamicObject::UpdateAnimations(double squared_distance)
{
    // Set before the distance test, so the owner is this vehicle even when it is too far away to
    // be animated.
    global_settings().current_animation_owner = this;
    if (squared_distance >= animation_distance_squared) {
        return;
    }
    for (auto &record : Animations) {
        // This limit belongs to the single record and comes on top of the common one, so small
        // parts can stop moving sooner than the rest.
        if (record.Updater != nullptr && squared_distance < record.LodDistanceSquared) {
            (this->*record.Updater)(record);
        }
    }
    // Runs after the records, so a keyframe entry has the last word on a submodel both of them
    // drive. Keyframe entries have no distance limit of their own.
    UpdateKeyframeAnimations();
}
