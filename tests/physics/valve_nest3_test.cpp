// TNESt3: the relays its type text chooses, and how they shape the cylinder pressure.
#include <gtest/gtest.h>

#include <typeinfo>

#include "physics/relays.h"
#include "tests/physics/valve_rig.h"

namespace {

using namespace valve_test;

// Checks which relay objects a type text produces, then what those relays do to the pressures.
// Valves come from make_valve, which applies the type text, and go through set_up before any
// pressure is read or any step is run. full_service then drives a valve through a charged pipe and
// a full application and hands back the cylinder pressure for comparison. The relay choice itself
// is tested without running the valve.
std::unique_ptr<TNESt3> make_valve(const std::string &type_text)
{
    const reference_valve r;
    auto valve = std::make_unique<TNESt3>(r.max_bp, r.bcr, r.bcd, r.bvv, r.bcn, r.delays,
                                          r.material, r.n_axles, r.blocks_per_axle);
    valve->SetUpFromType(16, type_text);
    return valve;
}

// Applied to a dereferenced pointer, typeid names the class of the actual object, not the
// pointer's declared class. Dereferencing null there would throw std::bad_typeid, so an absent
// relay is mapped to nullptr, which the table uses for "no relay".
const std::type_info *type_of(const std::shared_ptr<TPrzekladnik> &relay)
{
    return relay ? &typeid(*relay) : nullptr;
}

TEST(ValveNESt3, TypeTextChoosesTheRelays)
{
    struct type_case {
        const char *text;
        double ratio;
        const std::type_info *main;
        const std::type_info *second;
        const std::type_info *load;
        bool anti_slip;
        bool hbg300;
    };
    // A suffix counts only together with its base text: PZZ selects TPrzek_PZZ after ESt4, but
    // leaves the load relay of ESt3AL2 unchanged. In these rows a ratio of -1 goes with TRapid and
    // 0.7 with TRura.
    const type_case cases[] = {
        {"ESt3AL2", 0.7, &typeid(TRura), &typeid(TRura), &typeid(TPrzekCiagly), false, false},
        {"ESt3", 0.7, &typeid(TRura), &typeid(TRura), &typeid(TPrzekCiagly), false, false},
        {"ESt4-ED", -1.0, &typeid(TRapid), &typeid(TPrzekED), &typeid(TPrzekCiagly), false, false},
        {"ESt3-s216", 0.7, &typeid(TRura), &typeid(TPrzeciwposlizg), &typeid(TPrzekCiagly), true,
         false},
        {"ESt4PZZ", -1.0, &typeid(TRapid), nullptr, &typeid(TPrzek_PZZ), false, false},
        {"ESt3AL2PZZ", 0.7, &typeid(TRura), &typeid(TRura), &typeid(TPrzekCiagly), false, false},
        {"NESt3", 0.7, &typeid(TRura), &typeid(TRura), &typeid(TPrzekCiagly), false, false},
        {"ESt4HBG300", -1.0, &typeid(TRapid), nullptr, &typeid(TPrzekCiagly), false, true},
    };
    for (const type_case &c : cases) {
        const auto owned = make_valve(c.text);
        const TNESt3 &valve = *owned;
        EXPECT_DOUBLE_EQ(valve.RelayRatio, c.ratio) << c.text;
        EXPECT_EQ(type_of(valve.MainRelay), c.main) << c.text;
        EXPECT_EQ(type_of(valve.SecondRelay), c.second) << c.text;
        EXPECT_EQ(type_of(valve.LoadRelay), c.load) << c.text;
        EXPECT_EQ(valve.AntiSlipRelay, c.anti_slip) << c.text;
        EXPECT_EQ(valve.HBG300, c.hbg300) << c.text;
    }
    // the rapid relay's set-up: valve size as its diameter
    const auto rapid = make_valve("ESt4");
    // The cast is unchecked and relies on ESt4 texts giving a TRapid main relay, as in the rows
    // above.
    const auto &relay = static_cast<const TRapid &>(*rapid->MainRelay);
    // 0.7854 is pi / 4 rounded, so a diameter of 6.4 gives an area of 32.17, or 0.03217 after the
    // division.
    EXPECT_NEAR(relay.FillArea, 6.4 * 6.4 * 0.7854 / 1000.0, 1e-12);
    EXPECT_FALSE(relay.RapidStatus);
}

TEST(ValveNESt3, InitialStateAndFixedAnswers)
{
    const auto owned = make_valve("ESt3AL2");
    TNESt3 &valve = *owned;
    set_up(valve, reference_valve{}, brake_delay::P, 1.9);
    EXPECT_DOUBLE_EQ(valve.ControlRes->Capacity, 15.0);
    EXPECT_DOUBLE_EQ(valve.ControlRes->Pressure(), 5.0);
    EXPECT_DOUBLE_EQ(valve.IntermediateChamber->Capacity, 5.0);
    EXPECT_DOUBLE_EQ(valve.IntermediateChamber->Pressure(), 5.0);
    EXPECT_DOUBLE_EQ(valve.ImpulseChamber->Pressure(), 1.9);
    EXPECT_EQ(valve.GetStatus(), brake_status::braking); // the cylinder was filled above 1
    // 3.8 is the maximum cylinder pressure and the divisor comes to 1.45, so the ratio is about
    // 2.62.
    EXPECT_NEAR(valve.CylinderRatio, 3.8 / (5.0 - 0.05 - 3.5), 1e-12);
    EXPECT_FALSE(valve.DiscMaterial);
    EXPECT_EQ(valve.GetMainPipeFlow(8.0, dt), 0.0);
    EXPECT_EQ(valve.GetDynamicBrakePressure(), 0.0);
    EXPECT_DOUBLE_EQ(valve.GetControlReservoirPressure(), valve.AuxiliaryReservoirPressure());

    reference_valve discs;
    discs.material = friction_material::disk2;
    // Built directly because make_valve always takes the default friction material, which is not a
    // disc one.
    TNESt3 disc(discs.max_bp, discs.bcr, discs.bcd, discs.bvv, discs.bcn, discs.delays,
                discs.material, 4, 2);
    set_up(disc, discs, brake_delay::P);
    EXPECT_TRUE(disc.DiscMaterial);

    // a later set-up keeps the impulse air
    valve.SetUpFromType(0, "ESt4");
    EXPECT_DOUBLE_EQ(valve.ImpulseChamber->Pressure(), 1.9);
    // The impulse chamber and the main relay are one object. Changing from ESt3AL2 to ESt4
    // replaces that relay, so its air has to be carried over or the 1.9 bar would be lost.
    EXPECT_EQ(valve.ImpulseChamber, valve.MainRelay);

    valve.EmptyReservoirs();
    for (const TReservoir *r : {valve.ValveChamber.get(), valve.AuxReservoir.get(),
                                valve.ControlRes.get(), valve.IntermediateChamber.get(),
                                static_cast<TReservoir *>(valve.MainRelay.get())})
        EXPECT_EQ(r->Amount, 0.0);
}

// Holds a full service for 60 s and returns the cylinder pressure.
double full_service(TNESt3 &valve, double load_mass, int antislip_code = 0)
{
    const reference_valve r;
    set_up(valve, r, brake_delay::P);
    valve.SetAntiSlipBits(antislip_code);
    // The first 10 s hold the pipe at 5.0 bar, the remaining 60 s at 3.5 bar. Local brake pressure
    // and load are set before each GetPipeFlow so that the step works with them.
    for (int i = 0; i < steps_of(70.0); ++i) {
        valve.SetLocalBrakePressure(0.0);
        valve.SetLoadMass(load_mass);
        valve.GetPipeFlow(i < steps_of(10.0) ? 5.0 : 3.5, dt, 0.0);
    }
    return valve.BrakeCylinderPressure();
}

TEST(ValveNESt3, LoadRelayScalesTheCylinderAndOnlyTheS216RelayHasAntiSlip)
{
    for (const char *text : {"ESt3AL2", "ESt4PZZ"}) {
        const auto full = make_valve(text);
        // A second valve of the same type, so the half-load run does not start with air left from
        // the full-load one.
        const auto valve = make_valve(text);
        TNESt3 &half = *valve;
        const double loaded = full_service(*full, 3.8);
        // The factor is the mass over the loaded value, 1.9 / 3.8 = 0.5, while 3.8 in the run
        // above gives 1.
        const double tare = full_service(half, 1.9); // load data (0, MaxBP, 0): factor 0.5
        EXPECT_DOUBLE_EQ(half.LoadFactor, 0.5) << text;
        EXPECT_NEAR(half.RelayOutput(), 0.5 * half.ImpulseChamber->Pressure(), 1e-12);
        EXPECT_GT(loaded, 3.0) << text;
        // Compared with the impulse pressure actually reached, so only the scaling is tested; 0.05
        // bar is left for the cylinder to settle.
        EXPECT_NEAR(tare, 0.5 * half.ImpulseChamber->Pressure(), 0.05) << text;
    }

    // anti-slip vent (0x40 with MaxASBP below 0.1)
    EXPECT_GT(full_service(*make_valve("ESt3"), 3.8, 1), 3.0);
    // The same anti-slip code goes to both valves, so the difference comes from the relay the type
    // text chose. Each temporary valve lives until its full expression ends, which covers the
    // whole run.
    EXPECT_LT(full_service(*make_valve("ESt3-s216"), 3.8, 1), 0.1);
}

} // namespace
