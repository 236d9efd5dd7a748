// Read-outs: how far a coupling can be broken, the damage text, engine revolutions of an electric
// vehicle, a trailer's meter and the voltages a coupler passes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "controls_fixtures.h"

namespace {

using physics_test::join;
using physics_test::make_vehicle;

// Checks the type and gap rule from both sides of the joint: a screw coupling (type 4) loosens
// only partly while the gap lies between 0.01 and 0.2, both ends included, and every other case
// parts the vehicles.
TEST(Uncouple, ATautScrewCouplingKeepsOnlyItsCouplerElseAllGoes) {
    struct row {
        int ctype;
        float gap;
        bool full;
    };
    // The nextafter rows sit one float outside each bound, so they fail if an inclusive comparison
    // becomes strict or a bound is compared as a double.
    std::vector<row> const rows{{4, 0.1f, false}, {4, 0.01f, false}, {4, 0.2f, false},
        {4, std::nextafter(0.01f, 0.f), true}, {4, std::nextafter(0.2f, 1.f), true}, {4, 0.005f, true},
        {4, 0.3f, true}, {5, 0.1f, true}};
    int const bits = physics_test::control_coupled | coupling::main_hose;
    for (auto const &r : rows) {
        SCOPED_TRACE(std::to_string(r.ctype) + " " + std::to_string(r.gap));
        auto a = make_vehicle();
        auto b = make_vehicle();
        join(*a, 1, *b, 0, bits);
        // Set after join and only at the end that uncouples; b's end keeps the fixture's type 4,
        // so the {5, 0.1f} row shows that the caller's type decides.
        a->Couplers[1].CType = r.ctype;
        a->Neighbours[1].Distance = r.gap;
        // Asked before Uncouple changes the bits. The sign carries the answer: negative for a full
        // break, positive for a partial one, and the size is the present coupling, not what will
        // remain.
        EXPECT_EQ(a->UncoupleOutcome(1), r.full ? -bits : bits);
        EXPECT_EQ(a->Uncouple(1), r.full);
        int const left = r.full ? 0 : coupling::mechanical;
        EXPECT_EQ(a->Couplers[1].CouplingBits, left);
        EXPECT_EQ(b->Couplers[0].CouplingBits, left);
        EXPECT_EQ(a->Couplers[1].Partner == nullptr, r.full);
        // A partial break still sounds the hoses and the control line, since those go in both
        // cases; only the coupler's own sound depends on a full break.
        int const sounds = coupler_sound::detach | coupler_sound::brake_hose | coupler_sound::control
            | coupler_sound::main_hose | (r.full ? coupler_sound::coupler : 0);
        EXPECT_EQ(a->Couplers[1].SoundBits, sounds);
    }
    // With no partner there is nothing to break: the outcome is 0, yet Uncouple reports true,
    // because true means that nothing is left coupled.
    auto lone = make_vehicle();
    EXPECT_EQ(lone->UncoupleOutcome(0), 0);
    EXPECT_TRUE(lone->Uncouple(0));
}

TEST(ReadOuts, DamageTextRevolutionsAndMeters) {
    auto loco = make_vehicle();
    loco->PWR = 1000.0;
    // Two flags are set at once, and the text names only the broken coupler, so the order in which
    // DamageText tests the flags matters.
    loco->Damage = damage::thin_wheel | damage::coupler_broken;
    EXPECT_EQ(loco->DamageText(0), "Coupler broken");
    EXPECT_EQ(loco->DamageText(1), "Invalid qualifier");
    loco->Damage = damage::wrecked;
    EXPECT_EQ(loco->DamageText(0), "WRECKED");
    loco->Damage = damage::thin_wheel;
    EXPECT_EQ(loco->DamageText(0), "Thin wheel");
    // The damage bit is unchanged from the check above. Without power the same bit reads as a
    // shifted load, so its meaning depends on PWR.
    loco->PWR = 0.0;
    EXPECT_EQ(loco->DamageText(0), "Load shifted");

    loco->EngineType = engine_type::electric_series_motor;
    EXPECT_EQ(loco->IdleRevsPerMinute(), std::numeric_limits<double>::max());
    EXPECT_EQ(loco->RevsRatio(), 1.0);

    auto front = make_vehicle();
    auto trailer = make_vehicle();
    auto rear = make_vehicle();
    join(*front, 1, *trailer, 0, physics_test::control_coupled);
    join(*trailer, 1, *rear, 0, physics_test::control_coupled);
    for (auto *v : {front.get(), rear.get()}) {
        v->PWR = 1000.0;
        v->RList[0].ParallelGroups = 2;
    }
    front->MotorCurrent = 300.7;
    rear->MotorCurrent = -450.2;
    // The rear's -450.2 A reads as 450.0: the sign and the fraction are dropped. The front's 300.7
    // A is passed over although it is also coupled.
    EXPECT_EQ(trailer->MeterCurrentOfVehicle(1), 450.0) << "end 1 wins";
    EXPECT_EQ(front->MeterCurrentOfVehicle(3), 0.0) << "only two groups";
    EXPECT_EQ(bool_to_text(1), "true");
    // The argument is an int and only 1 gives "true", so a non-zero flag value such as 2 must be
    // reduced to a bool first.
    EXPECT_EQ(bool_to_text(2), "false");
}

TEST(ReadOuts, CouplerVoltageCountsALineOnlyWhereTheJointPassesIt) {
    struct row {
        char const *name;
        int bits;
        int power_flag;
        int power_coupling;
        double volts;
    };
    int const plain = physics_test::control_coupled;
    std::vector<row> const rows{
        {"line bit coupled", plain | coupling::power_line, 0, 0x80, 3000.0},
        {"no line bit", plain, 0, 0x80, 0.0},
        {"power flag with the whole power coupling", plain | coupling::unit, coupling::power_line, coupling::unit, 3000.0},
        {"power flag without it", plain, coupling::power_line, coupling::unit, 0.0},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.name);
        auto feeder = make_vehicle();
        auto fed = make_vehicle();
        join(*feeder, 1, *fed, 0, r.bits);
        // The flag and its required coupling belong to the reading end, while the voltage is set
        // on the feeder's end. In the third row the flag passes 3000 V because all the unit bits
        // are coupled; the fourth lacks them and reads 0.
        fed->Couplers[0].PowerFlag = r.power_flag;
        fed->Couplers[0].PowerCoupling = r.power_coupling;
        feeder->Couplers[1].PowerLines[0].Voltage = 3000.0;
        feeder->Couplers[1].PowerLines[0].Powered = true;
        EXPECT_EQ(fed->CouplerVoltage(coupling::power_line), r.volts);
        EXPECT_EQ(fed->CouplerLineVoltage(), r.volts);
    }
}

} // namespace
