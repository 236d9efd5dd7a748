// Edge cases of the distributor valves: delay modes, quick service, rapid stages, anti-slip,
// load factors, the returned-flow accounting, the direct path of TWest and the CV1 pipe draw.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/physics/valve_rig.h"

namespace {

using namespace valve_test;

// Runs the rig with the pipe at pp for a number of seconds.
void hold(valve_rig &rig, double pp, double seconds)
{
    for (int i = 0; i < steps_of(seconds); ++i)
        rig.step(pp);
}

// A valve braked by a full service (pipe 3.5 bar held 60 s).
valve_rig braked(const std::string &kind, int mode)
{
    valve_rig rig(kind_named(kind), mode);
    hold(rig, 5.0, 5.0);
    hold(rig, 3.5, 60.0);
    return rig;
}

TEST(ValveDelayMode, EpValvesAcceptOnlyPAndTheRelayValveStartsInR)
{
    for (const char *name : {"testep1", "testep2"}) {
        valve_rig rig(kind_named(name), brake_delay::G);
        EXPECT_EQ(rig.valve->DelayMode, brake_delay::P) << name;
        EXPECT_EQ(rig.valve->AllowedDelayModes, brake_delay::P) << name;
        for (int mode : {brake_delay::G, brake_delay::R, brake_delay::P}) {
            EXPECT_FALSE(rig.valve->SetDelayMode(mode)) << name << " " << mode;
            EXPECT_EQ(rig.valve->DelayMode, brake_delay::P);
        }
    }
    valve_rig relay(kind_named("test4r"), brake_delay::G);
    EXPECT_EQ(relay.valve->DelayMode, brake_delay::R);
    EXPECT_FALSE(relay.valve->SetDelayMode(brake_delay::R)); // already in force
    EXPECT_TRUE(relay.valve->SetDelayMode(brake_delay::P));
}

TEST(ValveQuickService, DischargesTheValveChamberOncePerApplication)
{
    struct quick_case {
        const char *kind;
        double share; // of the valve chamber left after the discharge
        double tolerance;
    };
    const quick_case cases[] = {
        {"test", 0.02, 1e-12},
        {"tested", 0.75, 1e-12},
        {"tke", 0.80, 0.002}, // the control reservoir gives a little back in the same step
    };
    for (const quick_case &c : cases) {
        // a charged valve whose chamber has just dropped 0.2 bar below the control pressure
        valve_rig rig(kind_named(c.kind), brake_delay::P);
        rig.valve->ValveChamber->SetPressure(4.8);
        const double left = 4.8 * c.share;
        rig.valve->GetPipeFlow(left, dt, 0.0); // a pipe at the discharged pressure adds nothing
        EXPECT_NEAR(rig.valve->ValveChamberPressure(), left, c.tolerance) << c.kind;
        EXPECT_EQ(rig.valve->TakeSoundFlags(), brake_sound::quick_service) << c.kind;

        // two full applications with a release between: one discharge each
        valve_rig trace(kind_named(c.kind), brake_delay::P);
        int sounds = 0;
        for (int application = 0; application < 2; ++application) {
            for (int i = 0; i < steps_of(service_length); ++i) {
                trace.step(service_programme(i * dt));
                if (trace.valve->TakeSoundFlags() & brake_sound::quick_service)
                    ++sounds;
            }
            EXPECT_EQ(sounds, application + 1) << c.kind;
        }
    }
}

TEST(ValveRapid, RelayValveSwitchesWithHysteresisOnlyInR)
{
    struct speed_step {
        double speed;
        bool rapid;
    };
    const speed_step in_r[] = {{60.0, false}, {71.0, true}, {60.0, true},
                               {56.0, true},  {54.0, false}, {60.0, false}};
    valve_rig rig(kind_named("test4r"), brake_delay::P); // the valve itself takes R
    auto &valve = static_cast<TESt4R &>(*rig.valve);
    for (const speed_step &s : in_r) {
        rig.speed = s.speed;
        rig.step(5.0);
        EXPECT_EQ(valve.RapidOn, s.rapid) << s.speed;
    }
    ASSERT_TRUE(valve.SetDelayMode(brake_delay::P));
    rig.speed = 100.0;
    rig.step(5.0);
    EXPECT_FALSE(valve.RapidOn);
}

TEST(ValveRapid, KeSwitchesAtOnceWithDiscsAndAboveRvPlusTwentyWithBlocks)
{
    reference_valve discs;
    discs.material = friction_material::disk1;
    valve_rig disc(kind_named("tke"), brake_delay::R, discs);
    disc.speed = 0.0;
    disc.step(5.0);
    EXPECT_TRUE(static_cast<TKE &>(*disc.valve).RapidOn);

    struct speed_step {
        double speed;
        bool rapid;
    };
    // RV is 55
    const speed_step blocks[] = {{70.0, false}, {76.0, true}, {60.0, true},
                                 {54.0, false}, {70.0, false}, {75.5, true}};
    valve_rig block(kind_named("tke"), brake_delay::R);
    for (const speed_step &s : blocks) {
        block.speed = s.speed;
        block.step(5.0);
        EXPECT_EQ(static_cast<TKE &>(*block.valve).RapidOn, s.rapid) << s.speed;
    }
    valve_rig in_p(kind_named("tke"), brake_delay::P, discs);
    in_p.step(5.0);
    EXPECT_FALSE(static_cast<TKE &>(*in_p.valve).RapidOn);
}

TEST(ValveDynamicShare, LstVentsItsCylinderWhateverTheControlPressure)
{
    valve_rig rig = braked("tlst", brake_delay::P);
    ASSERT_GT(rig.cylinder(), 3.0);
    rig.valve->SetDynamicShare(0.3);
    hold(rig, 3.5, 30.0);
    EXPECT_LT(rig.cylinder(), 0.05);
    rig.valve->SetDynamicShare(0.1);
    hold(rig, 3.5, 30.0);
    EXPECT_GT(rig.cylinder(), 3.0); // the share no longer takes over
}

TEST(ValveAntiSlip, BitsActAsEachClassDefines)
{
    struct antislip_case {
        const char *kind;
        int code;
        double max_asbp;
        double pipe;      // held after braking
        double low, high; // the cylinder 30 s later
    };
    const antislip_case cases[] = {
        {"tke", 2, 1.0, 5.0, 0.95, 1.05},   // holds at least MaxASBP after a release
        {"tke", 2, 1.0, 3.5, 3.5, 3.9},     // and does not limit a deeper application
        {"tke", 2, 0.05, 3.5, 0.0, 0.1},    // vents when MaxASBP < 0.1
        {"test4r", 2, 0.0, 3.5, 0.0, 0.1},  // relay ratio 1000
        {"tested", 1, 0.05, 3.5, 0.0, 0.1}, // vents to 0 three times faster
    };
    for (const antislip_case &c : cases) {
        valve_rig rig = braked(c.kind, brake_delay::P);
        ASSERT_GT(rig.cylinder(), 1.5) << c.kind;
        rig.valve->SetAntiSlipPressure(c.max_asbp);
        rig.valve->SetAntiSlipBits(c.code);
        hold(rig, c.pipe, 30.0);
        EXPECT_GE(rig.cylinder(), c.low) << c.kind << " code " << c.code;
        EXPECT_LE(rig.cylinder(), c.high) << c.kind << " code " << c.code;
    }

    // TEStED with 0x20 stops filling the cylinder
    valve_rig ed(kind_named("tested"), brake_delay::P);
    ed.valve->SetAntiSlipBits(2);
    hold(ed, 5.0, 5.0);
    hold(ed, 3.5, 30.0);
    EXPECT_LT(ed.cylinder(), 0.05);
}

TEST(ValveLoad, LoadFactorInterpolatesBetweenTareAndLoaded)
{
    struct load_kind {
        const char *kind;
        std::function<double(const TBrake &)> factor;
    };
    const load_kind kinds[] = {
        {"tested", [](const TBrake &v) { return static_cast<const TEStED &>(v).LoadFactor; }},
        {"testep1", [](const TBrake &v) { return static_cast<const TEStEP1 &>(v).LoadFactor; }},
        {"testep2", [](const TBrake &v) { return static_cast<const TEStEP2 &>(v).LoadFactor; }},
        {"twest", [](const TBrake &v) { return static_cast<const TWest &>(v).LoadFactor; }},
        {"tke", [](const TBrake &v) { return static_cast<const TKE &>(v).LoadFactor; }},
        {"tnest3", [](const TBrake &v) { return static_cast<const TNESt3 &>(v).LoadFactor; }},
    };
    struct load_case {
        double tare, loaded, tare_pressure, mass, factor;
    };
    const load_case cases[] = {
        {20000.0, 60000.0, 1.9, 60000.0, 1.0},
        {20000.0, 60000.0, 1.9, 80000.0, 1.0},
        {20000.0, 60000.0, 1.9, 20000.0, 0.5},
        {20000.0, 60000.0, 1.9, 40000.0, 0.75},
        {0.0, 3.8, 0.0, 2.0, 2.0 / 3.8}, // a stage's pressure passed as the mass
        {50000.0, 50000.0, 1.9, 30000.0, 1.0}, // no span between tare and loaded
    };
    for (const load_kind &k : kinds) {
        std::unique_ptr<TBrake> valve = kind_named(k.kind).make(reference_valve{});
        EXPECT_DOUBLE_EQ(k.factor(*valve), 1.0) << k.kind; // before any load
        for (const load_case &c : cases) {
            valve->SetLoadData(c.tare, c.loaded, c.tare_pressure);
            valve->SetLoadMass(c.mass);
            EXPECT_NEAR(k.factor(*valve), c.factor, 1e-12) << k.kind << " mass " << c.mass;
        }
    }
}

// Pressure changes of one step, in air amounts.
struct step_result {
    double returned;
    double control_charge;
    double aux_charge;
};

step_result one_step(TBrake &valve, TReservoir &control, double pipe)
{
    const double c0 = control.Amount;
    const double a0 = valve.AuxReservoir->Amount;
    const double returned = valve.GetPipeFlow(pipe, dt, 0.0);
    return {returned, control.Amount - c0, valve.AuxReservoir->Amount - a0};
}

TEST(ValveFlowAccounting, ReturnedFlowCarriesTheControlAndAuxiliaryCharges)
{
    struct account_case {
        const char *kind;
        double control_share; // returned flow per unit of control charge
        double aux_share;     // per unit of auxiliary charge; 0 where none comes from V
        double aux_start = 4.5;
    };
    const account_case cases[] = {
        {"test", 0.96, -0.96},  {"test4r", 0.96, -0.96}, {"tlst", 0.96, 0.0},
        {"testep1", 0.96, 0.0}, {"testep2", 0.96, 0.0},  {"tested", -0.98, -0.98},
        {"tke", 0.96, 0.0},
        {"tcv1", 0.96, -0.96, 4.97}, // lower, and its triple valve would brake
    };
    for (const account_case &c : cases) {
        const valve_kind &kind = kind_named(c.kind);
        {
            // the control reservoir a little low: only it charges; the pipe equals V
            valve_rig rig(kind, brake_delay::P);
            auto *control = const_cast<TReservoir *>(kind.control(*rig.valve));
            control->SetPressure(4.9);
            const step_result r = one_step(*rig.valve, *control, rig.valve->ValveChamberPressure());
            ASSERT_GT(r.control_charge, 0.0) << c.kind;
            EXPECT_NEAR(r.returned / r.control_charge, c.control_share, 1e-9) << c.kind;
        }
        if (c.aux_share != 0.0) {
            // the auxiliary low: only it charges
            valve_rig rig(kind, brake_delay::P);
            auto *control = const_cast<TReservoir *>(kind.control(*rig.valve));
            rig.valve->AuxReservoir->SetPressure(c.aux_start);
            if (c.control_share < 0.0) // TEStED charges its auxiliary from M
                static_cast<TEStED &>(*rig.valve).IntermediateChamber->SetPressure(5.0);
            const step_result r = one_step(*rig.valve, *control, rig.valve->ValveChamberPressure());
            ASSERT_GT(r.aux_charge, 0.0) << c.kind;
            EXPECT_NEAR(r.control_charge, 0.0, 1e-15) << c.kind;
            EXPECT_NEAR(r.returned / r.aux_charge, c.aux_share, 1e-9) << c.kind;
        }
    }
}

TEST(ValveWestinghouse, DirectPathFillsFromTheMainPipeUntilThePneumaticBrakeTakesOver)
{
    valve_rig rig(kind_named("twest"), brake_delay::P);
    auto &west = static_cast<TWest &>(*rig.valve);
    double main_air = 0.0;
    for (int i = 0; i < steps_of(20.0); ++i) {
        west.SetLocalBrakePressure(2.0);
        west.GetPipeFlow(5.0, dt, 0.0);
        const double flow = west.GetMainPipeFlow(8.0, dt);
        EXPECT_LE(flow, 0.0);
        main_air += flow;
    }
    EXPECT_TRUE(west.DirectValveOpen);
    EXPECT_NEAR(west.BrakeCylinderPressure(), 2.0, 0.05);
    EXPECT_LT(main_air, -10.0); // the cylinder's air came from the main pipe
    EXPECT_NEAR(west.AuxiliaryReservoirPressure(), 5.0, 1e-9);

    // a service application: the triple valve fills and closes the direct path
    for (int i = 0; i < steps_of(30.0); ++i) {
        west.SetLocalBrakePressure(2.0);
        west.GetPipeFlow(3.5, dt, 0.0);
        EXPECT_LE(west.GetMainPipeFlow(8.0, dt), 0.0);
    }
    EXPECT_FALSE(west.DirectValveOpen);
    EXPECT_GT(west.BrakeCylinderPressure(), 3.0);
}

TEST(ValveWestinghouse, EpReleaseKeepsAReachedPressureAndDropsASmallOne)
{
    struct ep_case {
        double demand_seconds;
        double kept_low, kept_high;
    };
    // a long demand reaches well above 0.4 and is kept; a short one stays below 0.15
    const ep_case cases[] = {{10.0, 0.4, 5.0}, {0.05, 0.0, 0.0}};
    for (const ep_case &c : cases) {
        valve_rig rig(kind_named("twest"), brake_delay::P);
        auto &west = static_cast<TWest &>(*rig.valve);
        west.SetEPInput(1.0);
        for (int i = 0; i < steps_of(c.demand_seconds); ++i) {
            west.GetPipeFlow(5.0, dt, 0.0);
            west.GetMainPipeFlow(8.0, dt);
        }
        const double reached = west.LocalPressure;
        west.SetEPInput(0.0);
        EXPECT_EQ(west.EPDemand, 0.0);
        if (c.kept_high > 0.0) {
            ASSERT_GT(reached, 0.4);
            EXPECT_DOUBLE_EQ(west.LocalPressure, west.BrakeCylinderPressure());
            EXPECT_GT(west.LocalPressure, c.kept_low);
        } else {
            ASSERT_GT(reached, 0.0);
            ASSERT_LT(reached, 0.15);
            EXPECT_EQ(west.LocalPressure, 0.0);
        }
    }
}

TEST(ValveCv1, TakesOneAndAQuarterFromThePipeOnceWhenBrakingStarts)
{
    for (int mode : {brake_delay::P, brake_delay::G}) {
        valve_rig rig(kind_named("tcv1"), mode);
        int draws = 0;
        double draw = 0.0;
        for (int i = 0; i < steps_of(60.0); ++i) {
            const bool released = !(rig.valve->GetStatus() & brake_status::braking);
            const double flow = rig.step(service_programme(i * dt));
            if (flow < -1.0) {
                ++draws;
                draw = flow;
                EXPECT_TRUE(released);
            }
        }
        EXPECT_EQ(draws, 1);
        EXPECT_NEAR(draw, -1.25, 0.05);
    }
}

TEST(ValveEp, TracesFollowTheElectricDemand)
{
    // EP2: +1 fills, 0 holds
    valve_rig ep2(kind_named("testep2"), brake_delay::P);
    auto run = [](valve_rig &rig, double demand, double seconds) {
        for (int i = 0; i < steps_of(seconds); ++i) {
            rig.valve->SetLoadMass(rig.ref.max_bp);
            rig.valve->SetEPInput(demand);
            rig.valve->GetPipeFlow(5.0, dt, 0.0);
            rig.valve->GetMainPipeFlow(feed_pressure, dt);
        }
    };
    run(ep2, 1.0, 10.0);
    const double filled = ep2.cylinder();
    EXPECT_GT(filled, 1.0);
    run(ep2, 0.0, 20.0);
    EXPECT_NEAR(ep2.cylinder(), filled, 0.05);

    // EP1: the fractional part is the share of MaxBP
    valve_rig ep1(kind_named("testep1"), brake_delay::P);
    run(ep1, 2.64, 10.0);
    EXPECT_NEAR(ep1.cylinder(), 0.64 * 3.8, 0.1);
    run(ep1, 0.0, 20.0);
    EXPECT_LT(ep1.cylinder(), 0.1);
}

} // namespace
