// TDynamicObject consist operations: coupling kind by kind, uncoupling, adapters and the walks along a consist.
#include "vehicle/dynamic_object.h"

#include <algorithm>
#include <cmath>

#include "core/logs.h"
#include "core/utilities.h"
#include "physics/physics_types.h"
#include "vehicle/obstacle_info.h"

namespace {

// Coupling state sits in two places per end: the Couplers entry with its bits, and the Neighbours
// record with the vehicle met, the end it shows and the gap. RefreshCouplers fills the records,
// and coupling, adapter fitting and the walks read them, so a record must be current before those
// steps use it. Couple joins two vehicles in one go and corrects their spacing, while CoupleAll
// adds one coupling kind per call. Uncoupling clears the shared driver link first, because the
// walks that reach the other vehicles need the couplings intact.
constexpr int automatic_coupler = 5;

// The adapter fitted when the vehicle with the automatic coupler names none of its own.
constexpr double default_adapter_length = 0.085; // m
constexpr double default_adapter_height = 0.95;  // m
constexpr char const *default_adapter_model = "tabor/polsprzeg";

// Adapters are only fitted to a neighbour this close, m.
constexpr double adapter_reach = 25.0;
// Without force the gap less the adapter must leave room to work in, m.
constexpr double adapter_working_gap = 0.5;

int effective_coupler_type(TCouplerState const &coupler)
{
    // An override of 0 means no adapter is fitted. AttachCouplerAdapter sets it to the automatic
    // type, and from then on the end counts as automatic whatever its own CType says.
    return coupler.TypeOverride != 0 ? coupler.TypeOverride : coupler.CType;
}

bool valid_end(int end) { return end == 0 || end == 1; }

// The neighbour record's vehicle and its facing end, when both are usable.
TDynamicObject *neighbour_at(TDynamicObject const &vehicle, int end, int &facing_end)
{
    // Physics must exist and end must be 0 or 1 here, as neither is checked. The record may name a
    // vehicle that is merely near, so callers that need a coupling test the bits themselves.
    // facing_end is written only on success.
    auto const &record = vehicle.Physics->Neighbours[end];
    if (record.Vehicle == nullptr || record.Vehicle->Physics == nullptr || !valid_end(record.VehicleEnd)) {
        return nullptr;
    }
    facing_end = record.VehicleEnd;
    return record.Vehicle;
}

// The next vehicle through the vehicle's own end when that end's coupling shares a bit with the mask.
TDynamicObject *coupled_through(TDynamicObject const &vehicle, int end, int mask)
{
    // One shared bit is enough: with a mask of two kinds, a coupling that has just one of them
    // still lets the walk through.
    if (vehicle.Physics == nullptr || (vehicle.Physics->Couplers[end].CouplingBits & mask) == 0) {
        return nullptr;
    }
    int facing = 0;
    return neighbour_at(vehicle, end, facing);
}

// Walks from the vehicle through each vehicle's own leading (or trailing) end along couplings
// sharing a bit with the mask; the first vehicle the test accepts, or null.
template <typename Test>
TDynamicObject *walk_own_ends(TDynamicObject const *start, bool leading, int mask, Test const &accept)
{
    TDynamicObject const *vehicle = start;
    for (int step = 0; step < TDynamicObject::max_consist_walk; ++step) {
        // The next end comes from each vehicle's own Direction, not from the side the walk came in
        // by. ConsistEndFrom works the other way and leaves by the end opposite the one it
        // entered.
        int const end = leading ? vehicle->Direction : vehicle->Direction ^ 1;
        auto *next = coupled_through(*vehicle, end, mask);
        // Coming back to the start means the couplings form a ring. A ring that does not include
        // the start is ended by the step limit instead. The start itself is never passed to the
        // test, so callers check it beforehand.
        if (next == nullptr || next == start) {
            return nullptr;
        }
        if (accept(next)) {
            return next;
        }
        vehicle = next;
    }
    return nullptr;
}

// The coupling kinds CoupleAll joins after the mechanical one, in their order.
constexpr int further_kinds[] = {coupling::pneumatic, coupling::main_hose, coupling::control, coupling::gangway,
                                 coupling::heating};

int hose_class(TDynamicObject const &vehicle, int end, int hose)
{
    // HoseVisuals: "cpneumatic1", "cpneumatic2", "cpneumatic1r", "cpneumatic2r", then the same "pneumatic" parts
    auto const &regular = vehicle.HoseVisuals[4 * hose + end];
    auto const &alternative = vehicle.HoseVisuals[4 * hose + 2 + end];
    // Bit 1 stands for the regular part and bit 2 for the alternative one, so a model with both
    // gives 3 and one with neither gives 0.
    return (regular.HasParts() ? 1 : 0) + (alternative.HasParts() ? 2 : 0);
}

int hose_state(int own, int other, bool initiator)
{
    if (own == other) {
        switch (own) {
        case 1: return 2;
        case 2: return 3;
        // With both parts on both ends the tables alone cannot tell the two sides apart. The end
        // that initiated the coupling takes 1 and the opposite end 4.
        case 3: return initiator ? 1 : 4;
        default: return 0;
        }
    }
    switch (own) {
    case 1: return 1;
    case 2: return 4;
    // An end with both parts adapts to the other side: against a regular-only end (1) it takes 4,
    // against an alternative-only end or no hose it takes 1.
    case 3: return other == 1 ? 4 : 1;
    default: return 0;
    }
}

} // namespace

// ---------------------------------------------------------------- coupling

void TDynamicObject::Couple(TDynamicObject *other, int kinds)
{
    if (other == nullptr || other == this || Physics == nullptr || other->Physics == nullptr) {
        return;
    }
    int const own_end = Direction;
    // The other vehicle joins with the end opposite its own Direction. If both have Direction 1,
    // this vehicle's end 1 meets the other's end 0; if the other has Direction 0, its end 1 is
    // used.
    int const other_end = other->Direction ^ 1;
    Physics->CoupleTo(own_end, other_end, other->Physics.get(), kinds, true, false);
    // AttachCouplerAdapter gives up without a neighbour record, so both records are filled before
    // the coupler types are compared.
    RefreshCouplers();
    other->RefreshCouplers();
    int const own_type = effective_coupler_type(Physics->Couplers[own_end]);
    int const other_type = effective_coupler_type(other->Physics->Couplers[other_end]);
    // Only a pair with exactly one automatic coupler gets an adapter, and it goes on the end that
    // is not automatic. The call is forced because coupled vehicles stand closer than the working
    // gap allows.
    if (own_type != other_type) {
        if (other_type == automatic_coupler) {
            AttachCouplerAdapter(own_end, true);
        } else if (own_type == automatic_coupler) {
            other->AttachCouplerAdapter(other_end, true);
        }
        // The new adapter length counts against the gap, so Distance has to be measured again
        // before the overlap is judged.
        RefreshCouplers();
        other->RefreshCouplers();
    }
    double const overlap = Physics->Neighbours[own_end].Distance;
    if (overlap < -0.001) {
        // The factor is 1 for Direction 1 and -1 for Direction 0. With a Distance of -0.085 the
        // other vehicle gets Move(-0.085) or Move(0.085).
        other->Move((2 * other->Direction - 1) * overlap);
        // Physics keeps the same point with x negated and y and z exchanged. It is brought into
        // step with the moved body before the gaps are refreshed.
        other->Physics->Position = {-other->Position.x, other->Position.z, other->Position.y};
        RefreshCouplers();
        other->RefreshCouplers();
    }
}

void TDynamicObject::CoupleAll(int end)
{
    if (Physics == nullptr || !valid_end(end)) {
        return;
    }
    int facing = 0;
    auto *neighbour = neighbour_at(*this, end, facing);
    if (neighbour == nullptr) {
        return;
    }
    auto &own = Physics->Couplers[end];
    auto const &theirs = neighbour->Physics->Couplers[facing];
    auto *const partner = neighbour->Physics.get();
    auto const allowed = [&](int kind) {
        // A kind can be joined when this end does not have it yet and both ends permit it.
        return (own.CouplingBits & kind) == 0 && (own.AllowedFlag & kind) != 0 && (theirs.AllowedFlag & kind) != 0;
    };
    auto const join = [&](int kind) {
        // The whole new set of bits is passed, old ones included, so the kinds joined by earlier
        // calls are kept.
        return Physics->CoupleTo(end, facing, partner, own.CouplingBits | kind, false, true);
    };
    // The first success ends the call, so repeated calls build the coupling up. If both ends
    // permit mechanical, pneumatic and control, three successful calls join them in that order.
    if (own.CouplingBits == 0 && allowed(coupling::mechanical)) {
        if (join(coupling::mechanical)) {
            return;
        }
        write_log_str("Mechanical coupling failed.", log_types::generic);
    }
    for (int const kind : further_kinds) {
        // Control lines also need the same ControlType on both ends; otherwise this kind is passed
        // over and the next one is tried.
        if (!allowed(kind) || (kind == coupling::control && own.ControlType != theirs.ControlType)) {
            continue;
        }
        if (!join(kind)) {
            continue;
        }
        if (kind == coupling::pneumatic || kind == coupling::main_hose) {
            int const hose = kind == coupling::pneumatic ? 0 : 1;
            // The state of a hose depends on the parts at both ends, so each side works out its
            // own.
            RefreshHoseState(end, hose);
            neighbour->RefreshHoseState(facing, hose);
        }
        return;
    }
}

int TDynamicObject::RefreshHoseState(int end, int hose)
{
    if (!valid_end(end) || (hose != 0 && hose != 1)) {
        return 0;
    }
    int const own = hose_class(*this, end, hose);
    // With no usable neighbour the other class stays 0, which gives state 1 for own class 1 or 3
    // and state 4 for class 2.
    int other = 0;
    int facing = 0;
    if (Physics != nullptr) {
        if (auto const *neighbour = neighbour_at(*this, end, facing)) {
            other = hose_class(*neighbour, facing, hose);
        }
    }
    bool const initiator = Physics != nullptr && Physics->Couplers[end].InitiatedCoupling;
    int const state = hose_state(own, other, initiator);
    // The states are grouped by end and the visuals by hose: end 1, hose 0 is stored at index 2,
    // while its regular part is HoseVisuals[1].
    HoseStates[2 * end + hose] = static_cast<char>(state);
    return state;
}

// ---------------------------------------------------------------- uncoupling

int TDynamicObject::Uncouple(int end)
{
    if (Physics == nullptr || !valid_end(end)) {
        return 0;
    }
    if (ControllingDriver != nullptr) {
        ControllingDriver = nullptr;
        auto const clear = [](TDynamicObject *vehicle) {
            vehicle->ControllingDriver = nullptr;
            // Returning false keeps the walk going, so the lambda visits each vehicle instead of
            // searching for one.
            return false;
        };
        int const any_coupling = ~0;
        // Both walks run before the coupling is cut; afterwards the vehicles beyond this end could
        // not be reached.
        walk_own_ends(this, false, any_coupling, clear);
        walk_own_ends(this, true, any_coupling, clear);
    }
    if (Physics->Couplers[end].CouplingBits != 0) {
        Physics->Uncouple(end);
    }
    // The result is what still holds the end, so 0 means it is free. An invalid end or missing
    // physics gives 0 too.
    return Physics->Couplers[end].CouplingBits;
}

int TDynamicObject::TryUncouple(int end)
{
    if (Physics == nullptr || !valid_end(end)) {
        return 0;
    }
    int const bits = Physics->Couplers[end].CouplingBits;
    // Nothing is cut when the end is already free, when UncoupleOutcome is not negative or when a
    // unit coupling is present. The caller gets the unchanged bits and can tell from them that the
    // end still holds.
    if (bits == 0 || Physics->UncoupleOutcome(end) >= 0 || (bits & coupling::unit) != 0) {
        return bits;
    }
    return Uncouple(end);
}

// ---------------------------------------------------------------- adapters

bool TDynamicObject::AttachCouplerAdapter(int end, bool forced)
{
    if (Physics == nullptr || !valid_end(end)) {
        return false;
    }
    auto &coupler = Physics->Couplers[end];
    auto const &record = Physics->Neighbours[end];
    if (effective_coupler_type(coupler) == automatic_coupler || record.Vehicle == nullptr ||
        record.Distance > adapter_reach) {
        return false;
    }
    double length = default_adapter_length;
    double height = default_adapter_height;
    std::string model = default_adapter_model;
    // The adapter is described by the neighbour, the vehicle with the automatic coupler, although
    // it is fitted to this one.
    auto const &supplier = *record.Vehicle;
    bool const supplied = !supplier.CouplerAdapterModel.empty();
    if (supplied) {
        length = supplier.CouplerAdapterParams[0];
        height = supplier.CouplerAdapterParams[1];
        model = supplier.CouplerAdapterModel;
    }
    // With the default length of 0.085 m, a gap of 0.58 m leaves 0.495 m and is refused, while
    // 0.60 m leaves 0.515 m and passes.
    if (!forced && record.Distance - length < adapter_working_gap) {
        return false;
    }
    coupler.TypeOverride = automatic_coupler;
    // RefreshCouplers subtracts this length from the gap. Distance is stale until it runs, which
    // is why Couple refreshes right after fitting.
    coupler.CouplerLength = length;
    coupler.AdapterHeight = height;
    coupler.SoundBits |= coupler_sound::adapter_on;
    // the built-in adapter model is optional content: its absence is no error
    CouplerAdapters[end] = load_content_model(model, supplied);
    return true;
}

bool TDynamicObject::RemoveCouplerAdapter(int end)
{
    if (Physics == nullptr || !valid_end(end)) {
        return false;
    }
    auto &coupler = Physics->Couplers[end];
    if (coupler.TypeOverride == 0) {
        return false;
    }
    // The attempt to uncouple is made while the override is still in place, before the adapter's
    // fields are cleared.
    if (coupler.Partner != nullptr && coupler.CouplingBits != 0) {
        TryUncouple(end);
    }
    coupler.SoundBits |= coupler_sound::adapter_off;
    coupler.TypeOverride = 0;
    coupler.CouplerLength = 0.0;
    coupler.AdapterHeight = 0.0;
    CouplerAdapters[end] = nullptr;
    return true;
}

// ---------------------------------------------------------------- neighbour records

void TDynamicObject::RefreshCouplers()
{
    if (Physics == nullptr) {
        return;
    }
    for (int end = 0; end < 2; ++end) {
        auto &record = Physics->Neighbours[end];
        auto const &coupler = Physics->Couplers[end];
        // A coupled end keeps its record and only has its gap measured again. An end without a
        // partner is searched afresh each time, so a vehicle that has gone leaves an empty record.
        if (coupler.Partner == nullptr || record.Vehicle == nullptr) {
            record = TNeighbourInfo{};
            // The search reaches further with speed: 50 m at up to 10 m/s and 70 m at 30 m/s.
            auto const found = FindObstacle(end, std::max(std::abs(Physics->Velocity), 10.0) + 40.0);
            if (!found.Found || found.Vehicle == nullptr || found.Vehicle->Physics == nullptr) {
                continue;
            }
            record.Vehicle = found.Vehicle;
            record.VehicleEnd = found.VehicleEnd;
            record.Distance = static_cast<float>(found.Distance);
            bool const road = found.Vehicle->Physics->Category == vehicle_category::road;
            // At long range the distance from the search is good enough and stays in the record,
            // without any adapter correction.
            if (found.Distance >= (road ? 50.0 : 100.0)) {
                continue;
            }
        }
        auto const &other = *record.Vehicle->Physics;
        double const far_adapter = valid_end(record.VehicleEnd) ? other.Couplers[record.VehicleEnd].CouplerLength : 0.0;
        // Adapters on both sides shorten the gap. A measured 0.60 m with one adapter of 0.085 m is
        // recorded as 0.515 m.
        record.Distance = static_cast<float>(Physics->GapTo(other)) - static_cast<float>(coupler.CouplerLength) -
                          static_cast<float>(far_adapter);
    }
}

int TDynamicObject::SetDirection(int value)
{
    int const wanted = value > 0 ? 1 : 0;
    // The sides may be exchanged only on a real turn: side bit 1 becomes 2 and 3 stays 3, and a
    // repeated call with the same value must not swap them back.
    if (wanted != Direction) {
        Direction = wanted;
        // the exchange's door sides are counted in the travel frame
        ExchangeSides = ((ExchangeSides & 1) << 1) | ((ExchangeSides & 2) >> 1);
    }
    if (Track != nullptr) {
        RefreshCouplers();
    }
    // This gives the far end of the neighbour at the Direction end, 1 when it shows its end 0.
    // Without physics the result is 1.
    return Physics != nullptr ? 1 - Physics->Neighbours[Direction].VehicleEnd : 1;
}

// ---------------------------------------------------------------- walks

TDynamicObject *TDynamicObject::CoupledFront(int mask) const
{
    return Physics != nullptr ? coupled_through(*this, Direction, mask) : nullptr;
}

TDynamicObject *TDynamicObject::CoupledRear(int mask) const
{
    return Physics != nullptr ? coupled_through(*this, Direction ^ 1, mask) : nullptr;
}

TDynamicObject *TDynamicObject::Neighbour(int &end) const
{
    if (Physics == nullptr || !valid_end(end)) {
        return nullptr;
    }
    int facing = 0;
    auto *neighbour = neighbour_at(*this, end, facing);
    if (neighbour == nullptr) {
        return nullptr;
    }
    // This is read before end is overwritten, since it belongs to this vehicle's end. The caller's
    // end moves on to the neighbour's far end even when the two are not coupled and the result is
    // null; with no neighbour it stays as it was.
    bool const coupled = Physics->Couplers[end].CouplingBits != 0;
    end = 1 - facing;
    return coupled ? neighbour : nullptr;
}

TDynamicObject *TDynamicObject::ConsistEnd(int end, int mask)
{
    // The by-value parameter takes the changes here, so the caller's end stays untouched.
    return ConsistEndFrom(end, mask);
}

TDynamicObject *TDynamicObject::ConsistEndFrom(int &end, int mask)
{
    if (!valid_end(end)) {
        return nullptr;
    }
    auto *vehicle = this;
    for (int step = 0; step < max_consist_walk; ++step) {
        int facing = 0;
        auto *next = vehicle->Physics != nullptr && test_flags(vehicle->Physics->Couplers[end].CouplingBits, mask)
                         ? neighbour_at(*vehicle, end, facing)
                         : nullptr;
        if (next == nullptr) {
            return vehicle;
        }
        vehicle = next;
        // A vehicle entered by its end 1 is left by its end 0, whatever its Direction. When the
        // walk stops, end is the outer end of the vehicle returned.
        end = 1 - facing;
    }
    // Null here means the walk limit was used up, as in a ring. A vehicle with nothing coupled at
    // that end returns itself instead.
    return nullptr;
}

bool TDynamicObject::IsCoupledWith(TDynamicObject const *other, int mask) const
{
    if (other == this) {
        return true;
    }
    if (Physics == nullptr || other == nullptr) {
        return false;
    }
    auto const is_other = [other](TDynamicObject const *vehicle) { return vehicle == other; };
    // each walk gives up at the start again (a ring) and after the walk limit
    return walk_own_ends(this, false, mask, is_other) != nullptr ||
           walk_own_ends(this, true, mask, is_other) != nullptr;
}

TDynamicObject *TDynamicObject::FindPoweredVehicle()
{
    if (Physics == nullptr) {
        return this;
    }
    // Physics needs no test for vehicles met on the walk, because neighbour_at rejects those
    // without it.
    auto const powered = [](TDynamicObject const *vehicle) { return vehicle->Physics->PWR > 1.0; };
    if (powered(this)) {
        return this;
    }
    int const type = Physics->Type;
    // Multiple units look only along their unit couplings, other types along control couplings, so
    // power is found only where that link is unbroken.
    int const mask = type == train_type::ezt || type == train_type::dmu ? coupling::unit : coupling::control;
    if (auto *found = walk_own_ends(this, true, mask, powered)) {
        return found;
    }
    if (auto *found = walk_own_ends(this, false, mask, powered)) {
        return found;
    }
    // The vehicle itself is the fallback, so the result is never null and need not be powered.
    return this;
}

TDynamicObject *TDynamicObject::FindControlledUnit()
{
    if (Physics == nullptr) {
        return nullptr;
    }
    auto const carries_pantographs = [](TDynamicObject const *vehicle) {
        auto const &source = vehicle->Physics->EnginePowerSource;
        return source.SourceType == power_source_kind::current_collector &&
               source.CollectorParameters.CollectorsNo > 0;
    };
    // Unit couplings are tried in both directions before control couplings, so a pantograph
    // carrier in the same unit wins over one that may be nearer by control lines. If none is found
    // the result is null.
    for (int const mask : {coupling::unit, coupling::control}) {
        if (carries_pantographs(this)) {
            return this;
        }
        if (auto *found = walk_own_ends(this, true, mask, carries_pantographs)) {
            return found;
        }
        if (auto *found = walk_own_ends(this, false, mask, carries_pantographs)) {
            return found;
        }
    }
    return nullptr;
}
