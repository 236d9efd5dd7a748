// The brake pneumatics step: air exchanged between two pipes, a wagon without a driver's valve,
// a torn hose, the EP demand passed along the train and the local-brake routing by valve kind.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/pneumatics.h"
#include "physics/vehicle_physics.h"
#include "controls_fixtures.h"

namespace {

// Steps single vehicles or joined pairs through StepBrakePneumatics and checks the pressures,
// flows and demands it leaves behind. Small handle and valve subclasses return fixed values or
// record what they are given, so each result can be traced to one source. A step can queue air in
// the neighbour's pipe, where it waits as PendingFlow, so the tests look at both vehicles and
// count queued air too.
constexpr double step = 0.01; // s

using physics_test::join;
using physics_test::make_vehicle;

// The pipe's reservoir and the vehicle's pressure field are separate, so both are set; otherwise
// the first step would start from two different pressures.
void set_pipe(TVehiclePhysics &vehicle, double pressure) {
    vehicle.BrakePipe->SetPressure(pressure);
    vehicle.BrakePipePressure = pressure;
}

TEST(BrakePneumatics, TwoCutOutPipesApproachTheirMeanAndKeepTheirAir) {
    auto a = make_vehicle();
    auto b = make_vehicle();
    join(*a, 1, *b, 0, physics_test::control_coupled);
    for (auto *v : {a.get(), b.get()}) {
        // No leak and cut-out valves leave the exchange and the small fixed term as the only
        // things that change the pipes.
        v->AirLeakRate = 0.0;
        v->Brake->Status |= brake_status::cut_off;
    }
    set_pipe(*a, 5.0);
    set_pipe(*b, 3.0);
    for (int i = 0; i < 3000; ++i) {
        // Queued air counts as part of the total, because a flow handed over in one step may not
        // be in Amount until a later one.
        double const before = a->BrakePipe->Amount + b->BrakePipe->Amount + a->BrakePipe->PendingFlow
            + b->BrakePipe->PendingFlow;
        // Taken from the pressures before the step: at the start 0.001 x 0.01 x (5 + 3) = 0.00008
        // leaves the pair.
        double const fixed_term = 0.001 * step * (a->BrakePipePressure + b->BrakePipePressure);
        a->StepBrakePneumatics(step);
        b->StepBrakePneumatics(step);
        double const after = a->BrakePipe->Amount + b->BrakePipe->Amount + a->BrakePipe->PendingFlow
            + b->BrakePipe->PendingFlow;
        ASSERT_NEAR(before - after, fixed_term, 1e-9) << "step " << i;
        // The fuller pipe must not fall below the other, so the pressures close in on each other
        // without swinging.
        ASSERT_GE(a->BrakePipePressure, b->BrakePipePressure - 1e-6) << "no overshoot, step " << i;
    }
    // After 3000 steps, 30 s of simulated time, both are near the mean of 4.0. The fixed term
    // pulls it down a little, which is why the lower bound is further off.
    EXPECT_NEAR(a->BrakePipePressure, b->BrakePipePressure, 0.05);
    EXPECT_LT(a->BrakePipePressure, 4.1);
    EXPECT_GT(b->BrakePipePressure, 3.8);
}

// A handle that always fills the pipe, and asks for an EP brake level.
class filling_handle : public TDriverHandle {
public:
    // A negative flow is air going into the pipe.
    double GetPipeFlow(double, double, double, double) override { return -0.5; }
    double GetEPBrakeDemand() override { return 2.6; }
};

TEST(BrakePneumatics, WagonWithoutDriversValveStillLeaksVentsAndExchanges) {
    auto wagon = make_vehicle();
    auto next = make_vehicle();
    join(*wagon, 1, *next, 0, physics_test::control_coupled);
    // This handle would always fill, so a HandleFlow of 0 shows that it was not asked for air or
    // that its answer was dropped.
    wagon->TrainHandle = std::make_shared<filling_handle>();
    // Stands here for a vehicle without a driver's valve; 6, set further down, gives it one.
    wagon->BCPN = 1;
    wagon->Brake->Status |= brake_status::cut_off;
    next->Brake->Status |= brake_status::cut_off;
    set_pipe(*wagon, 5.0);
    set_pipe(*next, 4.0);
    wagon->StepBrakePneumatics(step);
    EXPECT_EQ(wagon->HandleFlow, 0.0);
    EXPECT_LT(wagon->BrakePipePressure, 5.0) << "leak and exchange";
    // The neighbour has not been stepped itself, so the air it received is still queued.
    EXPECT_GT(next->BrakePipe->PendingFlow, 0.0) << "air handed to the neighbour";

    wagon->HoseTornFlag = true;
    for (int i = 0; i < 100; ++i) {
        wagon->StepBrakePneumatics(step);
        // The vent must flow on every one of the 100 steps, one second in all, not just on the
        // first.
        ASSERT_GT(wagon->EmergencyVentFlow, 0.0) << "step " << i;
    }
    EXPECT_LT(wagon->BrakePipePressure, 4.0);

    wagon->BCPN = 6;
    wagon->HoseTornFlag = false;
    wagon->StepBrakePneumatics(step);
    EXPECT_LT(wagon->HandleFlow, 0.0) << "with a driver's valve the handle fills";
}

TEST(BrakePneumatics, EpDemandSentIsTheHandlesBeforeTheInhibits) {
    auto loco = make_vehicle();
    auto coach = make_vehicle();
    join(*loco, 1, *coach, 0, physics_test::control_coupled);
    loco->TrainHandle = std::make_shared<filling_handle>();
    loco->BrakeHandle = 5;
    loco->ActiveCab = 1;
    loco->ReverserPos = 1;
    loco->EPSwitchOn = true;
    loco->BatteryCircuitOn = true;
    loco->PowerCircuitOn = true; // with 110 V the inhibit holds
    loco->EP_max_Vel = 10.0;
    loco->SpeedKmh = 50.0; // above the EP speed limit: no EP input here
    set_pipe(*loco, 5.0);
    loco->StepBrakePneumatics(step);
    // The raw value keeps the fraction, while the demand below is the whole number 2.
    EXPECT_EQ(loco->EpBrakeRaw, 2.6);
    EXPECT_TRUE(loco->EpBrakeInhibit);
    EXPECT_EQ(loco->EpBrakeDemand, 2);
    // The coach is never stepped here, so its demand can only have come from the loco's step, even
    // with the inhibit set there.
    EXPECT_EQ(coach->EpBrakeDemand, 2) << "the coach got the raw demand";
}

// Records what the brake step hands to the valve.
class recording_brake : public TBrake {
public:
    recording_brake() : TBrake(3.8, 0.2, 0.1, 0.01, 1, 7, 0, 4, 2) {}
    void SetLocalBrakePressure(double pressure) override { local = pressure; }
    void SetLoadMass(double mass) override { load = mass; }
    // Starts at -1.0, which no handle or load in these tests supplies, so a -1.0 afterwards means
    // the setter was not called.
    double local = -1.0;
    double load = -1.0;
};

// A local handle with a fixed control pressure.
class fixed_local_handle : public TDriverHandle {
public:
    explicit fixed_local_handle(double pressure) : pressure_(pressure) {}
    double GetControlPressure() override { return pressure_; }

private:
    double pressure_;
};

TEST(BrakePneumatics, LocalBrakeRoutingByValveKind) {
    // Each row gives a valve kind with the two values the valve must receive. A local value of 1.5
    // comes from the own handle, 2.5 from the neighbour's, and -1.0 means none was passed.
    struct row {
        char const *name;
        int valve;
        int local_brake;
        int type;
        double local;
        double load;
    };
    // own local handle 1.5 bar, the neighbour's 2.5 bar; stages MaxLBP 0.5, TareMaxBP 1.2 ...;
    // 60 t in all, 4 t reduced mass
    std::vector<row> const rows{
        {"type 1 with a local brake", 1, 1, 0, 1.5, 1.2},
        {"type 1 without", 1, 0, 0, -1.0, 1.2},
        {"17 between two et42", 17, 0, train_type::et42, 2.5, 1.2},
        {"17 of other types", 17, 0, 0, 1.5, 1.2},
        {"ESt3AL2", 22, 0, 0, 1.5, 1.2},
        {"23", 23, 0, 0, -1.0, 56000.0},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.name);
        auto vehicle = make_vehicle();
        auto neighbour = make_vehicle();
        // The main hose is joined as well as the control coupling.
        join(*vehicle, 1, *neighbour, 0, physics_test::control_coupled | coupling::main_hose);
        auto brake = std::make_shared<recording_brake>();
        vehicle->Brake = brake;
        vehicle->BrakeValve = r.valve;
        vehicle->LocalBrake = r.local_brake;
        vehicle->Type = r.type;
        // Both vehicles get the same type, so the et42 row has et42 on both sides of the coupling.
        neighbour->Type = r.type;
        vehicle->LocalHandle = std::make_shared<fixed_local_handle>(1.5);
        neighbour->LocalHandle = std::make_shared<fixed_local_handle>(2.5);
        vehicle->MaxLBP = 0.5;
        vehicle->TareMaxBP = 1.2;
        vehicle->MedMaxBP = 2.4;
        vehicle->MaxBP = 3.8;
        // With this flag the load value is the TareMaxBP stage, 1.2, and not 2.4 or 3.8. Valve 23
        // gets a mass instead: 60000 - 4000 = 56000.
        vehicle->LoadFlag = 1;
        vehicle->TotalMass = 60000.0;
        vehicle->Mred = 4000.0;
        vehicle->StepBrakePneumatics(step);
        // Compared exactly, because the step should pass the handle's pressure on unchanged.
        EXPECT_EQ(brake->local, r.local);
        EXPECT_EQ(brake->load, r.load);
    }
}

} // namespace
