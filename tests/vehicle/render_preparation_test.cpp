// Render preparation: which of the shared model's state parts a vehicle shows, by camera distance, couplings, power and lights.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/settings.h"
#include "physics/vehicle_physics.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "tests/vehicle/vehicle_support.h"
#include "vehicle/dynamic_object.h"

namespace {

// Coaches that share the model "rp" are put on a track, coupled and lit by setting physics fields
// directly, and then prepared with PrepareForRender, which takes the squared camera distance. The
// result is read from the visible flags of the model's parts and from HoseStates. Because the
// model is shared, the parts show whichever coach was prepared last, so a coach is checked before
// ClearPartVisuals and before the other one is prepared.
constexpr double near_squared = 10.0 * 10.0;
// At 60 m the camera is just outside the fifty metres within which coupling parts show; the 10 m
// above lie well inside.
constexpr double middle_squared = 60.0 * 60.0;
constexpr double far_squared = 1000.0 * 1000.0;

class render_preparation : public vehicle_test::vehicle_fixture {
protected:
    void SetUp() override { lay_line({"a:100", "b:200"}); }
    void TearDown() override
    {
        // A test may have made only one coach or none, hence the null checks. The vehicles leave
        // the track here, while both still exist.
        for (auto *vehicle : {first.get(), second.get()}) {
            if (vehicle != nullptr && vehicle->Track != nullptr) {
                vehicle->Track->RemoveVehicle(vehicle);
            }
        }
        // The setting is global, so a test that switched it off would otherwise change the ones
        // after it.
        global_settings().newaircouplers = true;
    }

    // The parts coach ("rp"), standing on track b.
    std::unique_ptr<TDynamicObject> coach(std::string const &name, double offset)
    {
        auto vehicle = std::make_unique<TDynamicObject>();
        vehicle->Name = name;
        EXPECT_EQ(init(*vehicle, "rp", "b", offset), 16.0);
        return vehicle;
    }
    // Looks in the first coach's model even when the second is being checked, which works because
    // both use the same one.
    TSubModel *part(std::string const &name) const { return first->Model->FindSubModel(name); }
    bool shown(std::string const &name) const
    {
        auto const *node = part(name);
        // A name missing from the model is a failure of its own; without this check a misspelt
        // part would pass as hidden.
        EXPECT_NE(node, nullptr) << name;
        return node != nullptr && node->visible != 0;
    }
    // Joins end 1 of the first coach to end 0 of the second with the bits, as a coupling leaves them.
    void join(int bits, bool first_initiated = true)
    {
        auto &a = first->Physics->Couplers[1];
        auto &b = second->Physics->Couplers[0];
        a.CouplingBits = b.CouplingBits = bits;
        // The link is set from both sides, each naming the other's end: end 1 of the first coach
        // faces end 0 of the second.
        a.Partner = second->Physics.get();
        a.PartnerEnd = 0;
        b.Partner = first->Physics.get();
        b.PartnerEnd = 1;
        a.InitiatedCoupling = first_initiated;
        // Exactly one side counts as having started the coupling, which settles the choice when
        // both hose classes are equal.
        b.InitiatedCoupling = !first_initiated;
        first->Physics->Neighbours[1] = {second.get(), 0, 0.f};
        second->Physics->Neighbours[0] = {first.get(), 1, 0.f};
    }

    std::unique_ptr<TDynamicObject> first;
    std::unique_ptr<TDynamicObject> second;
};

TEST_F(render_preparation, hose_classes_follow_the_parts_each_end_has)
{
    first = coach("c1", 50.0);
    struct row {
        int end, hose, expected;
        char const *parts;
    };
    for (auto const r : {row{0, 0, 3, "cpneumatic1 on/xon with its r part"}, row{0, 1, 1, "pneumatic1 on only"},
                         row{1, 0, 1, "cpneumatic2 xon only"}, row{1, 1, 2, "pneumatic2r alone"}}) {
        EXPECT_EQ(TDynamicObject::HoseClass(first.get(), r.end, r.hose), r.expected) << r.parts;
    }
    // A vehicle without parts, a null vehicle and an end outside 0 and 1 all give class 0, so
    // callers need no check of their own.
    auto bare = vehicle_test::bare_vehicle("bare");
    EXPECT_EQ(TDynamicObject::HoseClass(bare.get(), 0, 0), 0);
    EXPECT_EQ(TDynamicObject::HoseClass(nullptr, 0, 0), 0);
    EXPECT_EQ(TDynamicObject::HoseClass(first.get(), 2, 0), 0);
}

TEST_F(render_preparation, coupling_parts_show_only_within_fifty_metres)
{
    first = coach("c1", 50.0);
    auto &coupler = first->Physics->Couplers[0];
    // One bit for each part checked below: 0x01 the coupler, 0x04 cctrl and 0x10 cpass.
    coupler.CouplingBits = 0x01 | 0x04 | 0x10;
    coupler.TypeOverride = 5; // an adapter is fitted
    first->PrepareForRender(middle_squared);
    EXPECT_FALSE(shown("coupler1_on"));
    EXPECT_FALSE(shown("cctrl1_on"));
    EXPECT_FALSE(shown("cpass1_on"));
    EXPECT_EQ(global_settings().current_animation_owner, first.get()) << "the animations still run";

    first->PrepareForRender(near_squared);
    EXPECT_TRUE(first->PartsChanged);
    EXPECT_TRUE(shown("coupler1_on"));
    EXPECT_FALSE(shown("coupler1_xon"));
    EXPECT_TRUE(shown("cctrl1_on"));
    EXPECT_TRUE(shown("cpass1_on"));
    EXPECT_FALSE(shown("coupler2_on")) << "end 2 is free and has no hanging part";
    EXPECT_TRUE(shown("coupler2_off"));

    // coupled without an adapter: the coupler hangs
    coupler.TypeOverride = 0;
    // Puts the parts of the previous preparation back to off, so the checks below see only what
    // the next one shows.
    first->ClearPartVisuals();
    first->PrepareForRender(near_squared);
    EXPECT_TRUE(shown("coupler1_xon"));
    EXPECT_FALSE(shown("coupler1_on"));
}

TEST_F(render_preparation, coupled_hoses_show_the_part_their_classes_pick)
{
    // classes of the parts coach: end 1 brake 3 (both parts), main 1; end 2 brake 1 ("_xon" only), main 2 ("r" only)
    first = coach("c1", 30.0);
    second = coach("c2", 60.0);
    // Bit 0x02 couples the brake hoses and 0x20 the main ones, on top of the coupler itself.
    join(0x01 | 0x02 | 0x20);
    // both coaches share one model: each is checked between its preparation and its clearing
    first->PrepareForRender(near_squared);
    // main: 2 against 1 shows the "r" part on; brake: 1 against 3 the own part on (c1 has no "_on")
    EXPECT_EQ(first->HoseStates[3], 4);
    // HoseStates is indexed by end * 2 + hose, so 3 is the main hose at the far end and 2 the
    // brake hose there. State 4 means the "r" part is on, state 1 the vehicle's own part.
    EXPECT_TRUE(shown("pneumatic2r_on"));
    EXPECT_EQ(first->HoseStates[2], 1);
    first->ClearPartVisuals();

    second->PrepareForRender(near_squared);
    // brake: 3 against 1 the "r" part on; main: 1 against 2 the own part on
    EXPECT_EQ(second->HoseStates[0], 4);
    EXPECT_TRUE(shown("cpneumatic1r_on"));
    EXPECT_FALSE(shown("cpneumatic1_on"));
    EXPECT_EQ(second->HoseStates[1], 1);
    EXPECT_TRUE(shown("pneumatic1_on"));
    second->ClearPartVisuals();

    // the old display: the coupled hose part itself
    global_settings().newaircouplers = false;
    second->PrepareForRender(near_squared);
    EXPECT_TRUE(shown("cpneumatic1_on"));
    // The new display chose the "r" part for this same coupling; with the setting off, the classes
    // no longer matter.
    EXPECT_FALSE(shown("cpneumatic1r_on"));
}

TEST_F(render_preparation, equal_classes_on_both_sides_pick_by_who_coupled)
{
    // both ends 1 (class 3 brake hoses) face each other, as with the second coach reversed
    first = coach("c1", 30.0);
    second = coach("c2", 60.0);
    auto &a = first->Physics->Couplers[0];
    auto &b = second->Physics->Couplers[0];
    a.CouplingBits = b.CouplingBits = 0x03;
    a.Partner = second->Physics.get();
    b.Partner = first->Physics.get();
    // Only the first coach started the coupling, so it shows its own part (state 1) and the second
    // the "r" part (state 4); one rule for both would show the same part twice.
    a.InitiatedCoupling = true;
    first->Physics->Neighbours[0] = {second.get(), 0, 0.f};
    second->Physics->Neighbours[0] = {first.get(), 0, 0.f};
    first->PrepareForRender(near_squared);
    EXPECT_EQ(first->HoseStates[0], 1);
    EXPECT_TRUE(shown("cpneumatic1_on"));
    // Without this the first coach's cpneumatic1_on would still be visible in the shared model
    // when the second is prepared.
    first->ClearPartVisuals();
    second->PrepareForRender(near_squared);
    EXPECT_EQ(second->HoseStates[0], 4);
    EXPECT_TRUE(shown("cpneumatic1r_on"));
}

TEST_F(render_preparation, head_lamps_need_low_voltage_power_at_any_distance)
{
    first = coach("c1", 50.0);
    first->Physics->EndLights = {0x04, 0x04}; // lamp 1 at both ends
    // The lights are set but neither power source is on, so nothing is switched and PartsChanged
    // stays false.
    first->PrepareForRender(far_squared);
    EXPECT_FALSE(shown("headlamp11_on"));
    EXPECT_FALSE(first->PartsChanged);

    first->Physics->BatteryCircuitOn = true;
    first->PrepareForRender(far_squared);
    // At 1000 m the lamps still show, unlike the coupling parts, which stop at fifty metres.
    EXPECT_TRUE(shown("headlamp11_on"));
    EXPECT_TRUE(shown("headlamp21_on"));
    EXPECT_TRUE(first->PartsChanged);

    first->ClearPartVisuals();
    first->HeadlightsDimmed = true;
    first->PrepareForRender(far_squared);
    EXPECT_TRUE(shown("headlamp11_xon"));
    EXPECT_FALSE(shown("headlamp11_on"));
    EXPECT_TRUE(shown("headlamp21_on")) << "without an _xon part the dimmed lamp shows on";
}

TEST_F(render_preparation, end_signals_show_the_table_when_it_stands_for_both_lamps)
{
    first = coach("c1", 50.0);
    first->Physics->PowerCircuitOn = true;
    // End 1 has both signals set (0x02 and 0x20) and shows the one table in their place; end 2 has
    // only 0x20 and shows its single signal.
    first->Physics->EndLights = {0x22, 0x20};
    first->PrepareForRender(near_squared);
    EXPECT_TRUE(shown("endtab1_on"));
    EXPECT_FALSE(shown("endsignal12_on"));
    EXPECT_FALSE(shown("endsignal13_on"));
    EXPECT_TRUE(shown("endsignal22_on")) << "end 2 has no table";
}

TEST_F(render_preparation, the_driver_figure_sits_in_the_active_cab_of_a_driven_vehicle)
{
    auto vehicle = std::make_unique<TDynamicObject>();
    vehicle->Name = "c1";
    ASSERT_EQ(init(*vehicle, "rp", "b", 50.0, "headdriver"), 16.0);
    // Handed to the fixture so that TearDown takes the vehicle off the track.
    first = std::move(vehicle);
    first->Physics->ActiveCab = 1;
    first->PrepareForRender(near_squared);
    // The figure belongs to the interior model, so part() and shown(), which search the outer one,
    // would not find it.
    auto *figure = first->InteriorModel->FindSubModel("mechanik1_on");
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->visible, 1);
    first->ClearPartVisuals();
    // With the player's cab present the figure is hidden, although the vehicle is still driven
    // from the same cab.
    first->PlayerCabPresent = true;
    first->PrepareForRender(near_squared);
    EXPECT_EQ(figure->visible, 0);
}

TEST_F(render_preparation, clearing_puts_every_state_part_back_to_off)
{
    first = coach("c1", 50.0);
    first->Physics->BatteryCircuitOn = true;
    // All nine low light bits, and six coupling bits below, switch on as many parts as possible,
    // so that clearing has something to undo.
    first->Physics->EndLights = {0x1ff, 0x1ff};
    first->Physics->Couplers[0].CouplingBits = 0x3f;
    first->Physics->Couplers[0].TypeOverride = 5;
    first->PrepareForRender(near_squared);
    // Had the preparation changed nothing, the checks after clearing would pass without proving
    // anything.
    ASSERT_TRUE(first->PartsChanged);
    first->ClearPartVisuals();
    EXPECT_FALSE(first->PartsChanged);
    for (auto const *name : {"coupler1_on", "coupler1_xon", "cpneumatic1_on", "cpneumatic1_xon", "cpneumatic1r_on",
                             "cpneumatic1r_xon", "pneumatic1_on", "cctrl1_on", "cpass1_on", "headlamp11_on",
                             "headlamp11_xon", "endsignal12_on", "endtab1_on"}) {
        EXPECT_FALSE(shown(name)) << name;
    }
    // It is not enough to hide the "on" parts: their "off" counterparts have to be visible again.
    for (auto const *name : {"coupler1_off", "cctrl1_off", "headlamp11_off"}) {
        EXPECT_TRUE(shown(name)) << name;
    }
}

} // namespace
