// TDynamicObject lights: end lights of one vehicle and of a consist, the cab and passenger-section lights.
#include "vehicle/dynamic_object.h"

#include <string_view>

#include "core/random.h"
#include "physics/physics_types.h"
#include "resources/submodel.h"

namespace {

namespace light_bits {
constexpr int tail_lamps = 2 | 32;   // red lamps of both sides
constexpr int tail_boards = 64;      // the end signal boards
// The sum 2 + 32 + 64. SetLights compares the whole number, so this exact value is replaced by a
// choice and is not lit bit by bit.
constexpr int tail_request = 98;     // SetLights: the tail pattern the vehicle itself chooses
} // namespace light_bits

// The sections lit by the passenger lights, and their level.
constexpr float passenger_light_level = 0.75f;
// A compartment stays dim with one chance in four.
constexpr float dim_compartment_level = 0.1f;
constexpr double lit_compartment_chance = 0.75;

// Tested in InactiveCabFlag: while OccupiedCab is 0, it makes UpdateConsistLights ask for the red
// lamps at both ends.
constexpr int inactive_cab_tail_bit = 8;

// A text shorter than the prefix is compared as a whole and fails, so empty names need no check
// before the call.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The view borrows the submodel's own string and must not outlive it. A section with no submodel
// gives an empty name.
std::string_view section_name(TInteriorSection const &section)
{
    return section.Section != nullptr ? std::string_view(section.Section->name) : std::string_view();
}

// The neighbour at the end is mechanically coupled: that end stays dark.
bool coupled_end(TDynamicObject const &vehicle, int end)
{
    return (vehicle.Physics->Couplers[end].CouplingBits & coupling::mechanical) != 0 &&
           vehicle.Physics->Neighbours[end].Vehicle != nullptr;
}

} // namespace

// The first pattern goes to end 1 - Direction and the second to end Direction, so a caller can
// speak of the consist's head and tail without knowing how this vehicle is turned. A negative
// pattern leaves its end as it was, while 0 puts it out.
void TDynamicObject::SetLights(int first, int second)
{
    if (Physics == nullptr) {
        return;
    }
    int const head_end = 1 - Direction;
    int const tail_end = Direction;
    if (second == light_bits::tail_request) {
        if (Physics->PWR > 1.0 && Physics->ReverserPos == 0) {
            second = light_bits::tail_boards;
        } else {
            // One available lamp is enough to choose the lamps, since the mask below drops the
            // other. With 66 available, 66 & 34 is 2, so 34 is chosen and 34 & 66 stores 2.
            second = (LightsAvailable[tail_end] & light_bits::tail_lamps) != 0 ? light_bits::tail_lamps
                                                                              : light_bits::tail_boards;
        }
    }
    if (first >= 0) {
        Physics->EndLights[head_end] = first & LightsAvailable[head_end];
    }
    if (second >= 0) {
        Physics->EndLights[tail_end] = second & LightsAvailable[tail_end];
    }
}

void TDynamicObject::UpdateConsistLights()
{
    if (Physics == nullptr) {
        return;
    }
    auto const &physics = *Physics;
    int const position = physics.LightsPos;
    // LightsPos counts from 1, hence the position - 1 below. At 0 the lights stay as they are.
    if (position < 1 || position > static_cast<int>(physics.LightsListA.size())) {
        return;
    }
    // The factor turns Direction 0 or 1 into -1 or +1. ActiveCab -1 with Direction 1 gives -1,
    // reversed; with Direction 0 it gives +1. ActiveCab 0 counts as not reversed.
    bool const reversed = physics.ActiveCab * (2 * Direction - 1) < 0;
    int head = 0;
    int tail = 0;
    if (physics.OccupiedCab == 0 && (physics.InactiveCabFlag & inactive_cab_tail_bit) != 0) {
        head = tail = light_bits::tail_lamps;
    } else {
        int const i = position - 1;
        head = reversed ? physics.LightsListB[i] : physics.LightsListA[i];
        tail = reversed ? physics.LightsListA[i] : physics.LightsListB[i];
    }
    auto *vehicle = ConsistEnd(physics.ActiveCab < 0 ? 1 : 0, coupling::control);
    // The step limit ends the walk even if the neighbour records form a ring.
    for (int step = 0; vehicle != nullptr && step < max_consist_walk; ++step) {
        int const e = vehicle->Direction;
        // A coupled end gets 0 and not a negative value, so lamps lit before the coupling go out.
        vehicle->SetLights(coupled_end(*vehicle, 1 - e) ? 0 : head, coupled_end(*vehicle, e) ? 0 : tail);
        // Here e is the vehicle's own tail end. It is read again for each vehicle, because
        // neighbours may be turned the other way round.
        int const onward = reversed ? 1 - e : e;
        if ((vehicle->Physics->Couplers[onward].CouplingBits & coupling::control) == 0) {
            return;
        }
        auto *next = vehicle->Physics->Neighbours[onward].Vehicle;
        if (next == nullptr || next->Physics == nullptr) {
            return;
        }
        vehicle = next;
    }
}

bool TDynamicObject::TestLights(int end, int mask) const
{
    if (Physics == nullptr || (end != 0 && end != 1)) {
        return false;
    }
    // An equality, not an overlap. Mask bits that the end lacks are dropped first; with 34
    // available and mask 34, lights of 34 pass and lights of 2 fail. A lit bit outside the mask
    // also fails.
    return (LightsAvailable[end] & mask) == Physics->EndLights[end];
}

void TDynamicObject::SetCabLightLevel(int cab, float level)
{
    char const digit = static_cast<char>('0' + cab);
    for (auto &section : InteriorSections) {
        auto const name = section_name(section);
        // The cabs have to stand first in InteriorSections: the first other name, or a bare "cab"
        // with no digit, ends the search.
        if (name.size() < 4 || !starts_with(name, "cab")) {
            return;
        }
        if (name[3] == digit) {
            section.LightLevel = level;
        }
    }
}

void TDynamicObject::UpdatePassengerLights()
{
    // Each call flips the lights, so calling twice restores darkness or light but may pick other
    // dim compartments.
    if (PassengerLightsOn) {
        for (auto &section : InteriorSections) {
            if (!starts_with(section_name(section), "cab")) {
                section.LightLevel = 0.f;
            }
        }
        PassengerLightsOn = false;
        return;
    }
    for (auto &section : InteriorSections) {
        auto const name = section_name(section);
        if (starts_with(name, "corridor") || starts_with(name, "korytarz")) {
            section.LightLevel = passenger_light_level;
        } else if (starts_with(name, "compartment") || starts_with(name, "przedzial")) {
            // Each compartment takes its own draw: 0.6 gives the full level, 0.8 the dim one.
            section.LightLevel = random_uniform_sim(0.0, 1.0) < lit_compartment_chance ? passenger_light_level
                                                                                      : dim_compartment_level;
        }
    }
    PassengerLightsOn = true;
}
