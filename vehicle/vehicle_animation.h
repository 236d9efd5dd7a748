// TAnim and TKeyframeAnimation: the animated parts of a vehicle model and the keyframe animations it drives.
#pragma once

#include <array>
#include <memory>

#include "vehicle/anim_pantograph.h"

class TAnim2;
class TDynamicObject;
class TSubModel;

// Kinds of the animation counts of the appearance file, in their order.
namespace anim_kind {
constexpr int wheel = 0;
constexpr int door = 1;
constexpr int pantograph = 5;
constexpr int step = 7;
constexpr int mirror = 8;
constexpr int count = 10;
} // namespace anim_kind

// Index of a mirror at the rear end: added to its number.
constexpr int rear_mirror_index = 16;

struct TAnim {
    using updater = void (TDynamicObject::*)(TAnim &);

    // Sets the kind's code and allocates what the kind owns; the number of sub-model slots it takes.
    int Init(int kind, int n = 0);
    int Kind() const { return KindCode >> 4 & 15; }
    int SlotCount() const { return KindCode & 15; }

    TSubModel *Submodel = nullptr; // null until bound
    TSubModel **Slots = nullptr;   // kinds with slots: the first of them in the vehicle's array
    int SlotIndex = 0;             // position of the record's slots in that array
    int Group = 0;                 // wheels: group 0, 1 or 2
    std::unique_ptr<TAnimPantograph> Pantograph; // kind 5
    int KindCode = 0;
    float LodDistanceSquared = -1.f;
    int Index = 0;
    updater Updater = nullptr;
};

struct TKeyframeAnimation {
    TSubModel *Submodel = nullptr;
    std::shared_ptr<TAnim2> Animation;
    std::array<int, 2> InputKinds{};
    std::array<int, 2> InputIndices{};
    std::array<float, 2> InputScales{};
    int InputCount = 1;
};
