// Consist and coupling: trainset coupling, kind-by-kind coupling, uncoupling, adapters, neighbour records and consist walks.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "physics/physics_types.h"
#include "resources/submodel.h"
#include "consist_support.h"

namespace {

using vehicle_test::consist_fixture;

// Piece b starts at z = 100 and a coach is 16 m long, so one placed at offset 200 on b reaches
// from z = 284 to 300 with its centre at 292.
class consist_test : public consist_fixture {
protected:
    // a line along +z: a from 0 to 100, b from 100 to 400
    void SetUp() override { lay_line({"a:100", "b:300"}); }

    // Ends are indexed 0 and 1 by the vehicle's own body, whatever way it stands on the track. The
    // reference shows the live state, so it can be read again after each call.
    static TCouplerState const &coupler(TDynamicObject const *vehicle, int end)
    {
        return vehicle->Physics->Couplers[end];
    }
    static float gap(TDynamicObject const *vehicle, int end) { return vehicle->Physics->Neighbours[end].Distance; }
};

TEST_F(consist_test, couple_joins_the_leading_end_to_the_next_vehicles_trailing_end)
{
    for (bool const reversed : {false, true}) {
        // The head covers offsets 184 to 200 and the next coach ends at 184, so the bodies just
        // touch.
        auto *head = coach("head" + std::to_string(reversed), "fx", "b", 200.0);
        auto *next = coach("next" + std::to_string(reversed), "fx", "b", 184.0, reversed);
        head->Couple(next, 3);
        // An unreversed coach has Direction 1 and trails with end 0; a reversed one has Direction
        // 0 and trails with end 1.
        int const next_end = reversed ? 1 : 0; // its Direction xor 1
        EXPECT_EQ(coupler(head, 1).Partner, next->Physics.get());
        EXPECT_EQ(coupler(head, 1).PartnerEnd, next_end);
        EXPECT_EQ(coupler(next, next_end).Partner, head->Physics.get());
        EXPECT_EQ(coupler(next, next_end).PartnerEnd, 1);
        // 3 is the mechanical coupler (1) plus the brake hose (2), and both sides must hold the
        // same bits.
        EXPECT_EQ(coupler(head, 1).CouplingBits, 3);
        EXPECT_EQ(coupler(next, next_end).CouplingBits, 3);
        EXPECT_EQ(coupler(head, 1).SoundBits, 0); // a trainset couples without sounds
        EXPECT_EQ(head->Physics->Neighbours[1].Vehicle, next);
        EXPECT_EQ(head->Physics->Neighbours[1].VehicleEnd, next_end);
        EXPECT_EQ(next->Physics->Neighbours[next_end].Vehicle, head);
        EXPECT_EQ(next->Physics->Neighbours[next_end].VehicleEnd, 1);
        EXPECT_NEAR(gap(head, 1), 0.f, 0.001f);
        // Taken off the track so that the next pass, which uses the same place, doesn't meet this
        // pair. The registry still owns the vehicles, which is why each pass needs new names.
        head->Track->RemoveVehicle(head);
        next->Track->RemoveVehicle(next);
    }
}

TEST_F(consist_test, an_overlapping_vehicle_is_pushed_back_along_the_track)
{
    for (bool const reversed : {false, true}) {
        auto *head = coach("head" + std::to_string(reversed), "fx", "b", 200.0);
        // Ending at 184.3 while the head's rear is at 184 makes the bodies overlap by 0.3 m, and
        // Couple moves the next coach back by just that.
        auto *next = coach("next" + std::to_string(reversed), "fx", "b", 184.3, reversed);
        double const before = next->Position.z;
        head->Couple(next, 3);
        EXPECT_NEAR(before - next->Position.z, 0.3, 1e-3) << reversed;
        EXPECT_NEAR(gap(head, 1), 0.f, 1e-3f);
        int const next_end = reversed ? 1 : 0;
        // Both neighbour records must be updated after the push, not only the one of the vehicle
        // that started the coupling.
        EXPECT_NEAR(gap(next, next_end), 0.f, 1e-3f);
        // the physics follow the new position, in their axes (-x, z, y)
        EXPECT_EQ(next->Physics->Position.y, next->Position.z);
        EXPECT_EQ(next->Physics->Position.x, -next->Position.x);
        head->Track->RemoveVehicle(head);
        next->Track->RemoveVehicle(next);
    }
}

TEST_F(consist_test, couple_fits_an_adapter_on_the_side_without_the_automatic_coupler)
{
    struct row {
        char const *head_type;
        char const *next_type;
        bool head_fits;
        bool next_fits;
    };
    // An adapter is needed only where the types differ, and it goes on the screw coupler's side,
    // whichever of the two vehicles calls Couple.
    std::vector<row> const rows{
        {"fx", "auto", true, false},
        {"auto", "fx", false, true},
        {"fx", "fx", false, false},
        {"auto", "auto", false, false},
    };
    int n = 0;
    for (auto const &r : rows) {
        auto const suffix = std::to_string(n++);
        auto *head = coach("head" + suffix, r.head_type, "b", 200.0);
        auto *next = coach("next" + suffix, r.next_type, "b", 184.0);
        head->Couple(next, 3);
        EXPECT_EQ(coupler(head, 1).TypeOverride, r.head_fits ? 5 : 0) << r.head_type << r.next_type;
        EXPECT_EQ(coupler(next, 0).TypeOverride, r.next_fits ? 5 : 0) << r.head_type << r.next_type;
        // When neither side fits an adapter this refers to the next vehicle's coupler, so it is
        // examined only under fits.
        auto const &fitted = r.head_fits ? coupler(head, 1) : coupler(next, 0);
        bool const fits = r.head_fits || r.next_fits;
        if (fits) {
            // The length and height used when the test sets no adapter parameters on the vehicle
            // with the automatic coupler.
            EXPECT_EQ(fitted.CouplerLength, 0.085);
            EXPECT_EQ(fitted.AdapterHeight, 0.95);
            EXPECT_NE(fitted.SoundBits & coupler_sound::adapter_on, 0);
        }
        // the adapter's length is taken off both gaps, so the next vehicle makes room for it
        EXPECT_NEAR(184.0 - 8.0 + 100.0 - next->Position.z, fits ? 0.085 : 0.0, 1e-3);
        // The bodies now stand 0.085 m apart, and the gap still reads zero because the adapter
        // fills that space.
        EXPECT_NEAR(gap(head, 1), 0.f, 1e-3f);
        EXPECT_NEAR(gap(next, 0), 0.f, 1e-3f);
        EXPECT_EQ(coupler(head, 1).CouplingBits, 3);
        head->Track->RemoveVehicle(head);
        next->Track->RemoveVehicle(next);
    }
}

TEST_F(consist_test, couple_all_adds_one_allowed_kind_per_call)
{
    struct row {
        char const *type;
        char const *other_control;
        std::vector<int> bits; // after each call
    };
    // Each call adds the first kind still missing and allowed: 1, +2 = 3, +32 = 35, +4 = 39, +16 =
    // 55, +64 = 119. With unlike control lines the 4 is passed over, so 35 goes on to 51 and 115.
    // The repeated last value shows that a call with nothing left to add changes nothing.
    std::vector<row> const rows{
        {"auto", "fx", {1, 3, 35, 39, 55, 119, 119}},
        {"auto", "other", {1, 3, 35, 51, 115, 115}}, // different control lines are never joined
        {"fx", "fx", {1, 3, 35, 35}},                // AllowedFlag 35: coupler and both hoses
    };
    int n = 0;
    for (auto const &r : rows) {
        auto const suffix = std::to_string(n++);
        auto *head = coach("head" + suffix, r.type, "b", 200.0);
        auto *next = coach("next" + suffix, r.type, "b", 184.0);
        // Overrides the control line of the facing end only: "fx" can be joined to the head's,
        // "other" can't.
        next->Physics->Couplers[0].ControlType = r.other_control;
        // CoupleAll works on the recorded neighbour, and merely placing the vehicles doesn't prove
        // a record. The check below guards against testing a lone vehicle.
        head->RefreshCouplers();
        next->RefreshCouplers();
        ASSERT_EQ(head->Physics->Neighbours[1].Vehicle, next);
        for (std::size_t call = 0; call < r.bits.size(); ++call) {
            head->CoupleAll(1);
            EXPECT_EQ(coupler(head, 1).CouplingBits, r.bits[call]) << r.type << " call " << call;
            EXPECT_EQ(coupler(next, 0).CouplingBits, r.bits[call]) << r.type << " call " << call;
        }
        // Only the end that started the coupling is marked, though both ends share the bits.
        EXPECT_TRUE(coupler(head, 1).InitiatedCoupling);
        EXPECT_FALSE(coupler(next, 0).InitiatedCoupling);
        // Unlike Couple, which joins a trainset silently, this way of coupling asks for a sound.
        EXPECT_NE(coupler(head, 1).SoundBits & coupler_sound::coupler, 0);
        head->Track->RemoveVehicle(head);
        next->Track->RemoveVehicle(next);
    }
}

TEST_F(consist_test, a_failed_mechanical_coupling_is_logged_and_the_other_kinds_are_tried)
{
    auto *head = coach("head", "auto", "b", 200.0);
    auto *next = coach("next", "auto", "b", 183.0); // a metre apart: nothing can join
    head->RefreshCouplers();
    ASSERT_EQ(head->Physics->Neighbours[1].Vehicle, next);
    // A single call tries the kinds in turn, yet only the mechanical failure is logged, and just
    // once.
    head->CoupleAll(1);
    EXPECT_EQ(log.count("Mechanical coupling failed."), 1u);
    EXPECT_EQ(coupler(head, 1).CouplingBits, 0);
    // the lone end does nothing
    head->CoupleAll(0);
    // End 0 has no neighbour, so the call returns without a coupling and without a second message.
    EXPECT_EQ(coupler(head, 0).CouplingBits, 0);
    EXPECT_EQ(log.count("Mechanical coupling failed."), 1u);
}

TEST_F(consist_test, joined_hoses_show_by_the_parts_both_ends_have)
{
    // class: 1 the regular hose part, 2 the "r" part, 3 both
    struct row {
        int own;
        int other;
        int own_state;   // the initiating side
        int other_state;
    };
    // The expected states depend on which parts meet: 2 is regular to regular, 3 is "r" to "r", 1
    // is a regular part facing an "r" part and 4 the reverse. An end without parts stays at 0.
    // When both ends have both parts, the initiating side takes the regular one (1) and the other
    // side the "r" one (4).
    std::vector<row> const rows{
        {1, 1, 2, 2}, {2, 2, 3, 3}, {3, 3, 1, 4}, {0, 0, 0, 0},
        {2, 1, 4, 1}, {1, 3, 1, 4}, {3, 2, 1, 4}, {0, 3, 0, 1},
    };
    // One dummy serves as every part, since only the presence of a pointer matters. It is local to
    // the test while the registry owns the vehicles, so their pointers to it are cleared before it
    // goes away.
    TSubModel part;
    auto const give = [&part](TDynamicObject *vehicle, int end, int hose, int cls) {
        // For end 1 this gives entry 1 for the brake hose and 5 for the main hose; the "r" parts
        // sit two entries further, at 3 and 7.
        auto const regular = static_cast<std::size_t>(4 * hose + end); // the "cpneumatic" parts, then "pneumatic"
        vehicle->HoseVisuals[regular].SubmodelOn = (cls & 1) != 0 ? &part : nullptr;
        vehicle->HoseVisuals[regular + 2].SubmodelXOn = (cls & 2) != 0 ? &part : nullptr;
    };
    int n = 0;
    for (auto const &r : rows) {
        auto const suffix = std::to_string(n++);
        auto *head = coach("head" + suffix, "auto", "b", 200.0);
        auto *next = coach("next" + suffix, "auto", "b", 184.0);
        for (int hose = 0; hose < 2; ++hose) {
            give(head, 1, hose, r.own);
            give(next, 0, hose, r.other);
        }
        head->RefreshCouplers();
        next->RefreshCouplers();
        head->CoupleAll(1); // the coupler: no hose yet
        // HoseStates is indexed by twice the end plus the hose, so the head's end 1 uses entries 2
        // and 3 and the next vehicle's end 0 uses entries 0 and 1.
        EXPECT_EQ(head->HoseStates[2], 0);
        head->CoupleAll(1); // the brake hose
        EXPECT_EQ(head->HoseStates[2], r.own_state) << r.own << "-" << r.other;
        EXPECT_EQ(next->HoseStates[0], r.other_state) << r.own << "-" << r.other;
        // Joining the brake hose must leave the main hose alone; that one follows with the third
        // call.
        EXPECT_EQ(head->HoseStates[3], 0);
        head->CoupleAll(1); // the main hose
        EXPECT_EQ(head->HoseStates[3], r.own_state) << r.own << "-" << r.other;
        EXPECT_EQ(next->HoseStates[1], r.other_state) << r.own << "-" << r.other;
        for (auto *vehicle : {head, next}) {
            vehicle->HoseVisuals = {};
            vehicle->Track->RemoveVehicle(vehicle);
        }
    }
    // without a neighbour the end's own parts decide
    auto *lone = coach("lone", "fx", "a", 50.0);
    // Having both parts and nobody to face, the end shows the regular one, state 1. The result is
    // both returned and stored.
    give(lone, 0, 0, 3);
    EXPECT_EQ(lone->RefreshHoseState(0, 0), 1);
    EXPECT_EQ(lone->HoseStates[0], 1);
    lone->HoseVisuals = {};
}

TEST_F(consist_test, uncouple_clears_the_controlling_driver_along_the_consist)
{
    auto *a = coach("a", "fx", "b", 200.0);
    auto *b = coach("b", "fx", "b", 184.0, true);
    auto *c = coach("c", "fx", "b", 168.0);
    a->Couple(b, 3);
    b->Couple(c, 3);
    // One driver is shared by the three vehicles, and they hold only plain pointers to it.
    TAutoDriver driver{false, nullptr, false};
    for (auto *vehicle : {a, b, c}) {
        vehicle->ControllingDriver = &driver;
    }
    // from the middle car through its end towards c: both walks clear the driver
    EXPECT_EQ(b->Uncouple(b->Direction), 0);
    for (auto *vehicle : {a, b, c}) {
        EXPECT_EQ(vehicle->ControllingDriver, nullptr) << vehicle->Name;
    }
    // Only the coupling between b and c opens, and it is cleared on c's side as well. The pair a
    // and b stays joined although a has lost its driver too.
    EXPECT_EQ(coupler(c, 0).CouplingBits, 0);
    EXPECT_EQ(coupler(c, 0).Partner, nullptr);
    EXPECT_EQ(coupler(a, 1).CouplingBits, 3);
    // Reversed, b faces c with its end 0, which is the end that was uncoupled.
    EXPECT_NE(coupler(b, 0).SoundBits & coupler_sound::detach, 0);
}

TEST_F(consist_test, try_uncouple_keeps_permanent_and_taut_screw_couplings)
{
    struct row {
        double next_offset; // the gap is 200 - 16 - offset
        int bits;
        int left;
    };
    // An offset of 183.9 leaves a gap of 0.1 m, which Couple doesn't close, so the screw is taut
    // and the bits stay at 3. 0x83 is the same 3 with the permanent flag 0x80, and it is kept
    // whole even with the buffers touching.
    std::vector<row> const rows{
        {184.0, 3, 0},      // buffers touching: released
        {183.9, 3, 3},      // a taut screw coupling stays
        {184.0, 0x83, 0x83}, // permanent
        {184.0, 0, 0},
    };
    int n = 0;
    for (auto const &r : rows) {
        auto const suffix = std::to_string(n++);
        auto *head = coach("head" + suffix, "fx", "b", 200.0);
        auto *next = coach("next" + suffix, "fx", "b", r.next_offset);
        // The last row never couples, which shows that uncoupling a free end is harmless and
        // returns 0.
        if (r.bits != 0) {
            head->Couple(next, r.bits);
        }
        // The return value is the set of bits still joined, so 0 means released.
        EXPECT_EQ(head->TryUncouple(1), r.left) << r.next_offset << " " << r.bits;
        EXPECT_EQ(coupler(next, 0).CouplingBits, r.left);
        head->Track->RemoveVehicle(head);
        next->Track->RemoveVehicle(next);
    }
}

TEST_F(consist_test, adapters_need_a_near_neighbour_and_room_unless_forced)
{
    struct row {
        double next_offset; // gap = 184 - offset
        bool forced;
        bool fitted;
    };
    // The room is the gap less the adapter's 0.085 m: 0.6 leaves 0.515 m and passes, 0.5 leaves
    // 0.415 m and is refused. Forcing skips that check, but not the limit on distance: at 26 m
    // even a forced call fails.
    std::vector<row> const rows{
        {184.0 - 0.6, false, true},  // 0.6 - 0.085 leaves room
        {184.0 - 0.5, false, false}, // 0.415 m of room is too little
        {184.0 - 0.5, true, true},
        {184.0 - 24.0, false, true},
        {184.0 - 26.0, true, false}, // beyond 25 m
    };
    int n = 0;
    for (auto const &r : rows) {
        auto const suffix = std::to_string(n++);
        auto *head = coach("head" + suffix, "fx", "b", 200.0);
        auto *next = coach("next" + suffix, "auto", "b", r.next_offset);
        // The neighbour record, including its distance, comes from this call; the adapter check
        // relies on it.
        head->RefreshCouplers();
        EXPECT_EQ(head->AttachCouplerAdapter(1, r.forced), r.fitted) << r.next_offset << " " << r.forced;
        EXPECT_EQ(coupler(head, 1).TypeOverride, r.fitted ? 5 : 0);
        if (r.fitted) {
            // the end is automatic now: a second adapter does not fit
            EXPECT_FALSE(head->AttachCouplerAdapter(1, true));
        }
        head->Track->RemoveVehicle(head);
        next->Track->RemoveVehicle(next);
    }
    auto *lone = coach("lone", "fx", "a", 50.0);
    // Forcing doesn't help without a neighbour, as there is no automatic coupler to adapt to.
    EXPECT_FALSE(lone->AttachCouplerAdapter(0, true));
    EXPECT_FALSE(lone->RemoveCouplerAdapter(0));
}

TEST_F(consist_test, the_adapter_comes_from_the_vehicle_with_the_automatic_coupler)
{
    auto *head = coach("head", "fx", "b", 200.0);
    // The gap is 1 m, so even the longer 0.2 m adapter leaves 0.8 m of room and no forcing is
    // needed.
    auto *next = coach("next", "auto", "b", 183.0);
    next->CouplerAdapterModel = "dynamic/fx/fx_cargo";
    // Length first, then height. They must be set before the adapter is attached, because
    // attaching copies them into the head's coupler.
    next->CouplerAdapterParams = {0.2f, 1.1f};
    head->RefreshCouplers();
    ASSERT_TRUE(head->AttachCouplerAdapter(1, false));
    // Compared with float literals because the parameters were given as floats; widened to double,
    // 0.2f is not equal to 0.2.
    EXPECT_EQ(coupler(head, 1).CouplerLength, 0.2f);
    EXPECT_EQ(coupler(head, 1).AdapterHeight, 1.1f);
    EXPECT_NE(head->CouplerAdapters[1], nullptr);
}

TEST_F(consist_test, removing_an_adapter_releases_what_may_be_released)
{
    // The plain coupling is released together with the adapter. The permanent one keeps all its
    // bits, yet the adapter is removed from it all the same.
    for (int const bits : {3, 0x83}) {
        auto const suffix = std::to_string(bits);
        auto *head = coach("head" + suffix, "fx", "b", 200.0);
        auto *next = coach("next" + suffix, "auto", "b", 184.0);
        head->Couple(next, bits); // fits the adapter
        // The rest of the pass means nothing unless Couple really fitted an adapter, so the test
        // stops here otherwise.
        ASSERT_EQ(coupler(head, 1).TypeOverride, 5);
        EXPECT_TRUE(head->RemoveCouplerAdapter(1));
        EXPECT_EQ(coupler(head, 1).CouplingBits, bits == 3 ? 0 : bits) << bits;
        EXPECT_EQ(coupler(head, 1).TypeOverride, 0);
        EXPECT_EQ(coupler(head, 1).CouplerLength, 0.0);
        EXPECT_EQ(coupler(head, 1).AdapterHeight, 0.0);
        EXPECT_EQ(head->CouplerAdapters[1], nullptr);
        EXPECT_NE(coupler(head, 1).SoundBits & coupler_sound::adapter_off, 0);
        // With the override back at 0 there is nothing left to remove, and the second call says
        // so.
        EXPECT_FALSE(head->RemoveCouplerAdapter(1));
        head->Track->RemoveVehicle(head);
        next->Track->RemoveVehicle(next);
    }
}

TEST_F(consist_test, refresh_couplers_keeps_near_neighbours_by_their_category)
{
    auto *coach_a = coach("a", "fx", "b", 300.0);
    auto *rail = coach("rail", "fx", "b", 224.0); // 60 m of gap behind a, 76 m between the cursors
    coach_a->RefreshCouplers();
    // The record is read through just below, so the test must not go on without the neighbour.
    ASSERT_EQ(coach_a->Physics->Neighbours[1].Vehicle, rail);
    EXPECT_EQ(coach_a->Physics->Neighbours[1].VehicleEnd, 0);
    EXPECT_NEAR(gap(coach_a, 1), 60.f, 1e-3f); // measured between the bodies
    rail->Track->RemoveVehicle(rail);

    // The lorry ends at the same offset as the rail coach did, so the gap between the bodies is
    // again 60 m and only the vehicle's category makes the recorded distance differ.
    auto *lorry = coach("lorry", "road", "b", 224.0); // an 8 m lorry, 60 m of gap behind a
    coach_a->RefreshCouplers();
    ASSERT_EQ(coach_a->Physics->Neighbours[1].Vehicle, lorry);
    // too far for a road vehicle: the record keeps the search distance, not the body gap
    EXPECT_NEAR(gap(coach_a, 1), 75.f, 1e-3f);
    lorry->Track->RemoveVehicle(lorry);

    // Refreshing must also wipe an old record: with the lorry gone the vehicle is null, the end is
    // -1 and the distance returns to its large default of 10000.
    coach_a->RefreshCouplers();
    EXPECT_EQ(coach_a->Physics->Neighbours[1].Vehicle, nullptr);
    EXPECT_EQ(coach_a->Physics->Neighbours[1].VehicleEnd, -1);
    EXPECT_EQ(gap(coach_a, 1), 10000.f);
}

TEST_F(consist_test, set_direction_swaps_the_exchange_sides_only_on_a_change)
{
    auto *head = coach("head", "fx", "b", 200.0);
    auto *next = coach("next", "fx", "b", 184.0);
    head->RefreshCouplers();
    next->RefreshCouplers();
    // Bits 1 and 2 stand for the two sides. The vehicle already has Direction 1, so setting 1
    // again must not swap them.
    head->ExchangeSides = 1;
    EXPECT_EQ(head->SetDirection(1), 1); // the rear neighbour faces with its end 0
    EXPECT_EQ(head->ExchangeSides, 1);
    head->SetDirection(0);
    EXPECT_EQ(head->Direction, 0);
    // Turning round moves bit 1 to bit 2.
    EXPECT_EQ(head->ExchangeSides, 2);
    head->ExchangeSides = 3 | 4;
    // A negative value counts as direction 0, which the vehicle already has, so nothing changes.
    head->SetDirection(-5);
    EXPECT_EQ(head->ExchangeSides, 7); // no change of direction: the bits stay
    head->SetDirection(1);
    // On a real change 7 becomes 3: bits 1 and 2 swap into each other and the extra 4 is dropped.
    EXPECT_EQ(head->ExchangeSides, 3);
}

TEST_F(consist_test, walks_find_the_ends_neighbours_and_members_of_the_consist)
{
    auto *a = coach("a", "fx", "b", 200.0);
    auto *b = coach("b", "fx", "b", 184.0, true);
    auto *c = coach("c", "fx", "b", 168.0);
    // Near enough to be recorded as c's neighbour without being coupled, so the walks must check
    // the coupling bits and not just the record.
    auto *outsider = coach("d", "fx", "b", 140.0); // 12 m behind c, uncoupled
    // The control line joins only a and b, which lets the masks below tell the two couplings
    // apart.
    a->Couple(b, 3 | coupling::control);
    b->Couple(c, 3);

    // the trainset's order through each vehicle's own ends
    // the leading end (index Direction) faces the trainset's next vehicle
    EXPECT_EQ(a->CoupledFront(1), b);
    EXPECT_EQ(a->CoupledRear(~0), nullptr);
    EXPECT_EQ(b->CoupledFront(1), c);
    EXPECT_EQ(b->CoupledRear(coupling::control), a);
    EXPECT_EQ(b->CoupledFront(coupling::control), nullptr);
    EXPECT_EQ(c->CoupledFront(~0), nullptr);

    // Neighbour takes the end to look through and overwrites it with the far end of the vehicle
    // found, so the same variable carries a walk onwards. From a's end 1 it enters b at end 1 and
    // leaves 0; from there it enters c at end 0 and leaves 1.
    int end = 1;
    EXPECT_EQ(a->Neighbour(end), b);
    EXPECT_EQ(end, 0); // b's far end
    EXPECT_EQ(b->Neighbour(end), c);
    EXPECT_EQ(end, 1);
    ASSERT_EQ(c->Physics->Neighbours[1].Vehicle, outsider);
    EXPECT_EQ(c->Neighbour(end), nullptr); // uncoupled from the outsider
    EXPECT_EQ(end, 1);                     // whose far end is its end 1 all the same

    // An end with nothing coupled to it gives the starting vehicle itself, as with a and end 0.
    struct row {
        TDynamicObject *from;
        int end;
        TDynamicObject *last;
    };
    // ends by index: b is reversed, so its end 0 looks towards c
    for (auto const &r : std::vector<row>{{a, 0, a}, {a, 1, c}, {b, 0, c}, {b, 1, a}, {c, 0, a}, {c, 1, c}}) {
        EXPECT_EQ(r.from->ConsistEnd(r.end, 1), r.last) << r.from->Name << " " << r.end;
    }
    EXPECT_EQ(a->ConsistEnd(1, 4), b); // the control line ends at b
    EXPECT_EQ(a->ConsistEnd(1, 3), c); // every bit of the mask is needed
    // Besides the last vehicle, ConsistEndFrom returns which of its ends faces outwards: end 0 at
    // a, end 1 at c.
    int stop = 1;
    EXPECT_EQ(b->ConsistEndFrom(stop, 1), a);
    EXPECT_EQ(stop, 0);
    stop = 1;
    EXPECT_EQ(a->ConsistEndFrom(stop, 1), c);
    EXPECT_EQ(stop, 1);

    // A vehicle belongs to its own consist even when the mask is empty.
    EXPECT_TRUE(a->IsCoupledWith(a, 0));
    EXPECT_TRUE(a->IsCoupledWith(c, 1));
    EXPECT_TRUE(c->IsCoupledWith(a, 1));
    // The mask must hold at every coupling on the way; the control line reaches b but doesn't go
    // on to c.
    EXPECT_FALSE(c->IsCoupledWith(a, coupling::control));
    // Here a mask of all bits means that any kind of coupling will do, and the outsider has none.
    EXPECT_FALSE(a->IsCoupledWith(outsider, ~0));
}

TEST_F(consist_test, powered_and_pantograph_vehicles_are_found_through_the_unit)
{
    auto *a = coach("a", "fx", "b", 200.0);
    auto *b = coach("b", "fx", "b", 184.0);
    auto *c = coach("c", "fx", "b", 168.0);
    a->Couple(b, 3 | coupling::control);
    // Only b and c form a permanent unit, while the control line runs through all three. The
    // results below depend on which of the two links is followed.
    b->Couple(c, 3 | coupling::control | coupling::unit);
    EXPECT_EQ(b->FindPoweredVehicle(), b); // none powered: itself
    EXPECT_EQ(b->FindControlledUnit(), nullptr);

    // Both neighbours of b are powered, so the result shows the order of the search and not just
    // that something was found.
    c->Physics->PWR = 100.0;
    a->Physics->PWR = 100.0;
    EXPECT_EQ(b->FindPoweredVehicle(), c); // leading ends first
    b->Physics->Type = train_type::ezt;    // a multiple unit looks only along permanent couplings
    c->Physics->PWR = 0.0;
    // With c unpowered, a still has power but is joined by no permanent coupling, so b falls back
    // to itself.
    EXPECT_EQ(b->FindPoweredVehicle(), b);
    b->Physics->Type = 0;
    EXPECT_EQ(b->FindPoweredVehicle(), a);

    // The test sets both the source type and a collector count above zero to make a vehicle count
    // as one with pantographs.
    a->Physics->EnginePowerSource.SourceType = power_source_kind::current_collector;
    a->Physics->EnginePowerSource.CollectorParameters.CollectorsNo = 2;
    EXPECT_EQ(c->FindControlledUnit(), a); // through control couplings once the permanent ones give none
    c->Physics->EnginePowerSource = a->Physics->EnginePowerSource;
    EXPECT_EQ(b->FindControlledUnit(), c); // the permanent coupling first
}

TEST_F(consist_test, walks_on_a_ring_of_vehicles_end)
{
    // Built by hand because a closed ring can't stand on the straight line. The vector owns these
    // vehicles, not the registry.
    auto vehicles = ring(4, 3 | coupling::control);
    auto outsider = vehicle_test::bare_vehicle("outsider");
    auto *first = vehicles.front().get();
    // The outsider is never met, so the walk has to notice that it is back at its start.
    EXPECT_FALSE(first->IsCoupledWith(outsider.get(), ~0));
    EXPECT_TRUE(first->IsCoupledWith(vehicles[2].get(), ~0));
    // A ring has no last vehicle, so the result is null, whereas an open consist always gives one,
    // if only the starting vehicle.
    EXPECT_EQ(first->ConsistEnd(1, 1), nullptr);
    EXPECT_EQ(first->FindPoweredVehicle(), first);
    EXPECT_EQ(first->FindControlledUnit(), nullptr);

    first->Physics->LightsPos = 1;
    first->Physics->ActiveCab = 1;
    first->UpdateConsistLights(); // no end to start from: nothing lit, and it returns

    TAutoDriver driver{false, nullptr, false};
    for (auto &vehicle : vehicles) {
        vehicle->ControllingDriver = &driver;
    }
    // The ring is opened behind the first vehicle, and all four must still lose the driver,
    // whichever way the walks reach them.
    EXPECT_EQ(first->Uncouple(1), 0);
    for (auto &vehicle : vehicles) {
        EXPECT_EQ(vehicle->ControllingDriver, nullptr) << vehicle->Name;
    }
}

} // namespace
