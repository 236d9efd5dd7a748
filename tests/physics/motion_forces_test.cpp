// Forces of one vehicle: brakes, adhesion, running resistance, and the mass with its load.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "application/data_tables.h"
#include "physics/physics_types.h"
#include "physics_fixtures.h"

namespace {

using physics_test::make_vehicle;
using physics_test::vehicle_def;

// Checks single-vehicle calculations against worked figures: brake force, adhesion, running
// resistance and mass with load. Tests build a wagon from the fixture's definition, set its fields
// directly, call one calculation and compare the result; no simulation step is run. Several
// calculations also store results on the vehicle, such as the rigging force, the resistance
// coefficients and the total mass, so the call has to come before those fields are read. Only the
// load tests share state outside the vehicle, the global table of load weights.
constexpr double pi = 3.14159265358979323846;

// The fixture's wagon: one cylinder of radius 0.2 m, 2 blocks on each of 4 axles, rigging 0.9.
std::unique_ptr<TVehiclePhysics> wagon(std::function<void(vehicle_def &)> const &change = {}) {
    vehicle_def def;
    // An empty std::function tests false; calling it would throw.
    if (change) {
        change(def);
    }
    return make_vehicle(def);
}

// Covers one brake source per row. The hand brake scales MBF by its position out of 20: 10 of 20
// with 10 kN gives 5000 N. The cylinder row gives 3 x 0.04 x 100 x pi = 37.7 kN on the piston and,
// after ratio and efficiency, about 67.9 kN.
TEST(brake_force, local_and_cylinder_shares) {
    struct row {
        char const *name;
        std::function<void(TVehiclePhysics &)> set;
        double newtons;
    };
    row const rows[] = {
        // one cylinder: the full hand brake gives MBF kN whatever the block count
        {"hand brake full", [](TVehiclePhysics &v) { v.LocalBrake = 1, v.MBF = 10.0, v.HandBrakePos = 20; }, 10000.0},
        {"hand brake half", [](TVehiclePhysics &v) { v.LocalBrake = 1, v.MBF = 10.0, v.HandBrakePos = 10; }, 5000.0},
        {"hand brake beside another local brake",
         [](TVehiclePhysics &v) {
             // ManualBrake makes the hand brake position count in place of the independent brake,
             // so a full independent brake gives nothing while the hand brake is released.
             v.LocalBrake = 3, v.ManualBrake = true, v.MBF = 10.0, v.HandBrakePos = 0, v.IndependentBrakePos = 1.0;
         },
         0.0},
        {"hydraulic", [](TVehiclePhysics &v) { v.LocalBrake = 3, v.MBF = 10.0, v.IndependentBrakePos = 0.5; }, 5000.0},
        {"hydraulic by an EN57 handle below mode 4",
         [](TVehiclePhysics &v) {
             // The same lever position gives 5000 N in the row above; this handle in this mode
             // takes the force away.
             v.LocalBrake = 3, v.MBF = 10.0, v.IndependentBrakePos = 0.5, v.BrakeHandle = 15, v.BrakeOpMode = 2;
         },
         0.0},
        // 3 bar on the 0.2 m piston, rigging ratio 2, efficiency 0.9
        {"cylinder", [](TVehiclePhysics &v) { v.BCM = 2.0, v.BrakeCylinderPressure = 3.0; },
         3.0 * 0.04 * 100.0 * pi * 2.0 * 0.9 * 1000.0},
        // P10 at 1.25 kN per block and standstill: (2 + 100) / (10 + 100) x 0.6
        {"hand brake through the block material",
         [](TVehiclePhysics &v) { v.BrakeSystem = 1, v.LocalBrake = 1, v.MBF = 10.0, v.HandBrakePos = 20; },
         10000.0 * 102.0 / 110.0 * 0.6},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.name);
        // A new wagon for each row, because the rigging force is carried from one calculation to
        // the next and would leak between rows.
        auto vehicle = wagon();
        r.set(*vehicle);
        // The tolerance grows with the expected force and keeps a floor of 1e-6 N for rows that
        // expect zero.
        EXPECT_NEAR(vehicle->ComputeBrakeForce(), r.newtons, 1e-6 * (1.0 + r.newtons));
    }
}

TEST(brake_force, rigging_force_holds_inside_its_band) {
    auto vehicle = wagon([](vehicle_def &def) { def.bcm = 2.0; });
    double const per_bar = 0.04 * 100.0 * pi * 2.0; // kN of piston force through the rigging
    struct row {
        double bar;
        double rigging_kn;
    };
    row const rows[] = {
        {3.0, 0.9 * 3.0 * per_bar}, // rises to BRE x e
        {2.9, 0.9 * 3.0 * per_bar}, // inside [BRE, 2 - BRE] x e: kept
        {2.0, 1.1 * 2.0 * per_bar}, // falls to (2 - BRE) x e
        {2.2, 1.1 * 2.0 * per_bar}, // kept again
        {3.0, 0.9 * 3.0 * per_bar},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.bar);
        vehicle->BrakeCylinderPressure = r.bar;
        EXPECT_NEAR(vehicle->ComputeBrakeForce(), r.rigging_kn * 1000.0, 1e-6);
        EXPECT_NEAR(vehicle->RiggingForce, r.rigging_kn, 1e-9);
    }
}

TEST(block_brake_force, by_pressure_speed_and_load_weighing) {
    auto plain = wagon();
    // 3.8 bar on the piston, 5.37 kN per block, P10 blocks
    EXPECT_NEAR(plain->BlockBrakeForce(1.0, 0.0), 19585.40, 0.01);
    // Half the pressure gives more than half the force, because the block friction is higher at a
    // lower force per block: about 0.515 against 0.456.
    EXPECT_NEAR(plain->BlockBrakeForce(0.5, 0.0), 11068.70, 0.01);
    // At 100 km/h the friction is a third of its value at standstill: (100 + 100) / (5 x 100 +
    // 100).
    EXPECT_NEAR(plain->BlockBrakeForce(1.0, 100.0), 6528.47, 0.01);
    EXPECT_EQ(plain->BlockBrakeForce(0.0, 0.0), 0.0);

    auto three_bar = wagon([](vehicle_def &def) { def.max_bp = 3.0; });
    double const at_three_bar = three_bar->BlockBrakeForce(1.0, 0.0);

    // a weighing valve halfway between empty (2.2 bar) and loaded (3.8 bar) gives 3.0 bar
    auto weighed = wagon();
    weighed->TareMaxBP = 2.2;
    // Places the loaded mass as far above TotalMass as TotalMass lies above the empty mass M, so
    // the wagon is exactly halfway: 2.2 + 0.5 x (3.8 - 2.2) = 3.0 bar.
    weighed->MaxBPMass = weighed->TotalMass + (weighed->TotalMass - weighed->M);
    EXPECT_NEAR(weighed->BlockBrakeForce(1.0, 0.0), at_three_bar, 1e-6);
    weighed->MaxBPMass = weighed->TotalMass - 1.0; // beyond the loaded mass: the loaded pressure
    EXPECT_NEAR(weighed->BlockBrakeForce(1.0, 0.0), 19585.40, 0.01);
    weighed->MaxBPMass = weighed->M / 2.0; // no span between empty and loaded: the loaded pressure
    EXPECT_NEAR(weighed->BlockBrakeForce(1.0, 0.0), 19585.40, 0.01);

    auto no_axles = wagon([](vehicle_def &def) { def.axle = ""; });
    EXPECT_EQ(no_axles->BlockBrakeForce(1.0, 0.0), 0.0);
}

// Without slip the factor is (v + 28) / (v + 14) with v in m/s: 0.15 x 2 = 0.3 at a stand and
// 0.2253 at 50 km/h. Sand adds a quarter. A rim at twice the running speed leaves only about
// 0.058, while a slip of 0.8 km/h still follows the plain curve, taken at the rim speed.
TEST(adhesion, falls_with_speed_and_slip_and_rises_with_sand) {
    struct row {
        double kmh;
        double rim_kmh;
        bool sanding;
        double expected;
    };
    row const rows[] = {
        {0.0, 0.0, false, 0.300},     {50.0, 50.0, false, 0.2253},   {100.0, 100.0, false, 0.2003},
        {160.0, 160.0, false, 0.1859}, {0.0, 0.0, true, 0.375},      {36.0, 72.0, false, 0.05814},
        {36.0, 36.0 + 0.8, false, 0.15 * (10.0 + 0.8 / 3.6 + 28.0) / (10.0 + 0.8 / 3.6 + 14.0)},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.kmh);
        auto vehicle = wagon();
        vehicle->Velocity = r.kmh / 3.6;
        // Turns the rim speed into revolutions per second by dividing by the wheel's
        // circumference.
        vehicle->WheelRevs = r.rim_kmh / 3.6 / (pi * vehicle->D);
        vehicle->Sanding = r.sanding;
        // The expected values are mostly rounded to four decimals, hence a tolerance of half a
        // unit in the last place.
        EXPECT_NEAR(vehicle->AdhesionCoefficient(0.15), r.expected, 5e-5);
    }
}

TEST(running_resistance, alone_on_a_curve_and_behind_another_vehicle) {
    auto vehicle = wagon();
    vehicle->ComputeResistanceCoefficients();
    double const weight = vehicle->TotalMass * 9.81;
    EXPECT_DOUBLE_EQ(vehicle->Weight, weight);
    EXPECT_NEAR(vehicle->ResistanceRolling, 2.0e-3 * weight, 1e-9);
    EXPECT_NEAR(vehicle->ResistanceStarting, 2.5e-3 * weight, 1e-9);
    EXPECT_NEAR(vehicle->ResistanceQuadratic, 4.0 * 2.9 * 0.3 + weight * 0.015 / 10000.0, 1e-9);

    // The sign gives only the direction of the curve; the same 1.435 per mille of the weight is
    // added to rolling and starting resistance either way.
    vehicle->TrackShape.Radius = -500.0;
    vehicle->ComputeResistanceCoefficients();
    EXPECT_NEAR(vehicle->ResistanceRolling, (1.435 + 2.0) * 1e-3 * weight, 1e-3);
    EXPECT_NEAR(vehicle->ResistanceStarting, (1.435 + 2.5) * 1e-3 * weight, 1e-3);

    // the vehicle ahead shields 85 % of its own face
    auto ahead = wagon();
    ASSERT_TRUE(vehicle->CoupleTo(0, 1, ahead.get(), 1, true, false));
    vehicle->TrackShape.Radius = 0.0;
    vehicle->ComputeResistanceCoefficients();
    // Of the face term 4.0 x 2.9 x 0.3 = 3.48 only 0.522 remains; the term that grows with weight
    // is not shielded.
    EXPECT_NEAR(vehicle->ResistanceQuadratic, 0.15 * 4.0 * 2.9 * 0.3 + weight * 0.015 / 10000.0, 1e-9);
    // The direction of travel decides which end leads. In reverse that is end 1, where nothing is
    // coupled, so the full face counts again although the partner is still attached.
    vehicle->Velocity = -1.0; // running rear first: nothing is ahead
    vehicle->ComputeResistanceCoefficients();
    EXPECT_NEAR(vehicle->ResistanceQuadratic, 4.0 * 2.9 * 0.3 + weight * 0.015 / 10000.0, 1e-9);

    auto powered = wagon([](vehicle_def &def) { def.axle = "Bo'Bo'"; });
    double const powered_weight = powered->TotalMass * 9.81;
    // Read without calling ComputeResistanceCoefficients first, so it relies on the fixture
    // handing out a vehicle whose coefficients are already computed. Powered axles raise the
    // weight term from 0.015 to 0.04.
    EXPECT_NEAR(powered->ResistanceQuadratic, 4.0 * 2.9 * 0.3 + powered_weight * 0.04 / 10000.0, 1e-9);
}

// Fills the global weight table before each test and empties it afterwards, so that no entry
// reaches other tests. Sand is left out on purpose of the lookup: the hopper accepts it, but it
// has no weight of its own there.
class vehicle_load : public ::testing::Test {
protected:
    void SetUp() override { load_weight_table() = {{"coal", 800.f}}; }
    void TearDown() override { load_weight_table().clear(); }

    static std::unique_ptr<TVehiclePhysics> hopper() {
        auto vehicle = wagon();
        vehicle->MaxLoad = 50.f;
        vehicle->LoadAccepted = {{"coal", 0.4f}, {"sand", 0.2f}};
        return vehicle;
    }
};

// Coal takes its 800 kg from the table, sand falls back to 1000 kg, and the unit "Tonns" overrides
// the table with 1000 kg even for coal. Ten units of coal thus add 8000 kg.
TEST_F(vehicle_load, mass_counts_the_unit_weight_of_the_load) {
    auto vehicle = hopper();
    double const empty = vehicle->M + vehicle->Mred;
    struct row {
        char const *name;
        char const *unit;
        double unit_mass;
    };
    for (row const r : {row{"coal", "", 800.0}, row{"sand", "", 1000.0}, row{"coal", "Tonns", 1000.0}}) {
        SCOPED_TRACE(std::string(r.name) + " " + r.unit);
        vehicle->LoadName = r.name;
        vehicle->LoadQ = r.unit;
        vehicle->LoadAmount = 10.f;
        // MassWithLoad returns the mass of one unit, not of the whole load, and refreshes
        // TotalMass as it goes, so it must run before the next check.
        EXPECT_EQ(vehicle->MassWithLoad(), r.unit_mass);
        EXPECT_DOUBLE_EQ(vehicle->TotalMass, empty + 10.0 * r.unit_mass);
    }
    vehicle->LoadAmount = 0.f;
    EXPECT_EQ(vehicle->MassWithLoad(), 0.0);
    EXPECT_DOUBLE_EQ(vehicle->TotalMass, empty);
}

// The steps build on each other: a refused call must leave the wagon as it was, and a second kind
// is taken only once the first has been emptied out.
TEST_F(vehicle_load, set_load_accepts_listed_loads_one_kind_at_a_time) {
    auto vehicle = hopper();
    double const empty = vehicle->TotalMass;
    EXPECT_FALSE(vehicle->SetLoad("gravel", 10.0));
    EXPECT_FALSE(vehicle->SetLoad("Coal", 10.0)) << "names match exactly";

    ASSERT_TRUE(vehicle->SetLoad("coal", 80.0));
    EXPECT_TRUE(vehicle->LoadChanged);
    EXPECT_EQ(vehicle->LoadName, "coal");
    EXPECT_EQ(vehicle->LoadAmount, 50.f) << "no more than MaxLoad";
    EXPECT_EQ(vehicle->LoadOffset, 0.4f);
    EXPECT_DOUBLE_EQ(vehicle->TotalMass, empty + 50.0 * 800.0);

    EXPECT_FALSE(vehicle->SetLoad("sand", 5.0)) << "another kind while loaded";
    // The amount replaces the old one rather than adding to it, and LoadChanged goes back to false
    // because the kind stays the same.
    ASSERT_TRUE(vehicle->SetLoad("coal", 20.0));
    EXPECT_FALSE(vehicle->LoadChanged);
    EXPECT_EQ(vehicle->LoadAmount, 20.f);

    ASSERT_TRUE(vehicle->SetLoad("", 0.0));
    EXPECT_TRUE(vehicle->LoadChanged);
    EXPECT_EQ(vehicle->LoadName, "");
    EXPECT_EQ(vehicle->LoadAmount, 0.f);
    EXPECT_EQ(vehicle->LoadOffset, 0.f);
    // The 20 units of coal, 16000 kg, stay in TotalMass until the mass is next recomputed.
    EXPECT_DOUBLE_EQ(vehicle->TotalMass, empty + 20.0 * 800.0) << "emptying does not recompute the mass";
    EXPECT_TRUE(vehicle->SetLoad("sand", 5.0));
}

// Here the amount is a set of bits, not a quantity. Without a current collector the name is
// treated like any load that is not listed, and refused.
TEST_F(vehicle_load, pantograph_state_pseudo_load_raises_pantographs) {
    auto wagon_without_collector = hopper();
    EXPECT_FALSE(wagon_without_collector->SetLoad("pantstate", 1.0));

    auto vehicle = hopper();
    vehicle->EnginePowerSource.SourceType = power_source_kind::current_collector;
    // The request is accepted even with no collectors, so the return value alone does not tell
    // whether a pantograph was raised.
    EXPECT_TRUE(vehicle->SetLoad("pantstate", 1.0));
    EXPECT_FALSE(vehicle->Pantographs[0].RaiseRequest) << "raising needs collectors";

    vehicle->EnginePowerSource.CollectorParameters.CollectorsNo = 2;
    EXPECT_TRUE(vehicle->SetLoad("pantstate", 1.0));
    EXPECT_TRUE(vehicle->Pantographs[0].RaiseRequest);
    EXPECT_FALSE(vehicle->Pantographs[1].RaiseRequest);

    auto reversed = hopper();
    reversed->EnginePowerSource.SourceType = power_source_kind::current_collector;
    reversed->EnginePowerSource.CollectorParameters.CollectorsNo = 2;
    // Bit 1 asks for the first pantograph in order and bit 4 reverses that order, so 5 raises
    // pantograph 1 where 1 raised pantograph 0.
    EXPECT_TRUE(reversed->SetLoad("pantstate", 4.0 + 1.0));
    EXPECT_EQ(reversed->PantographOrder, -1);
    EXPECT_FALSE(reversed->Pantographs[0].RaiseRequest);
    EXPECT_TRUE(reversed->Pantographs[1].RaiseRequest);
    EXPECT_EQ(reversed->LoadName, "") << "not a load";
}

} // namespace
