// The set-up after loading over the hand-set parameter sets: brake parts, derived values, the
// starting states and the two consistency rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/settings.h"
#include "physics/brake.h"
#include "physics/brake_cv1.h"
#include "physics/brake_est.h"
#include "physics/brake_handles.h"
#include "physics/brake_ke.h"
#include "physics/brake_nest3.h"
#include "physics/brake_westinghouse.h"
#include "physics/local_handles.h"
#include "physics/pneumatics.h"
#include "setup_fixtures.h"
#include "tests/support/log_capture.h"

namespace {

using namespace physics_test;
using test_support::log_capture;

// One parameter set with the parts expected from it. The types are held as type_index because a
// type_info cannot be copied into a row.
struct setup_row {
    setup_params params;
    std::type_index valve;
    std::string xbt; // empty: no XBT line
    std::type_index train_handle;
    std::type_index local_handle;
    double pipe_factor;
    bool consistent;
};

// Counts by prefix, so a second or unexpected valve line is noticed even when the expected line is
// there.
std::size_t xbt_lines(const log_capture &log)
{
    return log.count_starting("XBT ");
}

TEST(SetupCheckParameters, BuildsTheBrakePartsOfEachParameterSet)
{
    // Valves of one family share a log line, so the line alone does not identify the class and the
    // type is compared separately. The three rows expecting false go through all the later checks
    // as well: a failed consistency rule must not cut the set-up short.
    const std::vector<setup_row> rows{
        {series_locomotive(), typeid(TNESt3), "XBT NESt3, ESt3, ESt3AL2, ESt4", typeid(TFV4aM), typeid(TFD1),
         0.792, true},
        {ezt_motor_car(), typeid(TEStED), "XBT EStED", typeid(TMHZ_EN57), typeid(TFD1), 0.507, true},
        {goods_wagon(), typeid(TKE), "XBT WKE", typeid(TDriverHandle), typeid(TDriverHandle), 0.792, true},
        {cv1_r_wagon(), typeid(TBrake), "", typeid(TDriverHandle), typeid(TDriverHandle), 0.792, true},
        {diesel_locomotive(), typeid(TNESt3), "XBT NESt3, ESt3, ESt3AL2, ESt4", typeid(TM394), typeid(TH1405),
         0.792, true},
        {mismatched_motors(), typeid(TNESt3), "XBT NESt3, ESt3, ESt3AL2, ESt4", typeid(TFV4aM), typeid(TFD1),
         0.792, false},
        {overflowing_motors(), typeid(TNESt3), "XBT NESt3, ESt3, ESt3AL2, ESt4", typeid(TFV4aM), typeid(TFD1),
         0.792, false},
        {mismatched_brake_system(), typeid(TWest), "XBT W, K", typeid(TDriverHandle), typeid(TDriverHandle),
         0.507, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.params.name);
        auto vehicle = make_setup_vehicle(row.params);
        // Capturing starts after the vehicle is built, so the counts below cover CheckParameters
        // alone.
        log_capture log;
        EXPECT_EQ(vehicle->CheckParameters(false), row.consistent);
        EXPECT_EQ(log.count("check locomotive parameters..."), 1u);

        // A fatal check, because the next line dereferences the pointer.
        ASSERT_NE(vehicle->Brake, nullptr);
        EXPECT_EQ(std::type_index(typeid(*vehicle->Brake)), row.valve);
        if (row.xbt.empty()) {
            EXPECT_EQ(xbt_lines(log), 0u);
        } else {
            EXPECT_EQ(log.count(row.xbt), 1u);
            EXPECT_EQ(xbt_lines(log), 1u);
        }
        ASSERT_NE(vehicle->TrainHandle, nullptr);
        ASSERT_NE(vehicle->LocalHandle, nullptr);
        EXPECT_EQ(std::type_index(typeid(*vehicle->TrainHandle)), row.train_handle);
        EXPECT_EQ(std::type_index(typeid(*vehicle->LocalHandle)), row.local_handle);

        // every step ran, whatever the result
        EXPECT_DOUBLE_EQ(vehicle->PipeVolumeFactor, row.pipe_factor);
        // Lengths below 14 m count as 14: a 10 m vehicle with factor 0.507 gets 14.5 x 0.507 =
        // 7.3515.
        const double capacity = (std::max(row.params.length, 14.0) + 0.5) * row.pipe_factor;
        ASSERT_NE(vehicle->BrakePipe, nullptr);
        ASSERT_NE(vehicle->MainPipe, nullptr);
        ASSERT_NE(vehicle->SpringBrakeCylinder, nullptr);
        EXPECT_DOUBLE_EQ(vehicle->BrakePipe->Capacity, capacity);
        EXPECT_DOUBLE_EQ(vehicle->MainPipe->Capacity, capacity);
        EXPECT_DOUBLE_EQ(vehicle->BrakePipe->Pressure(), row.params.lopp);
        EXPECT_EQ(log.count("Braked"), 1u);
        // The valve has to start with its chamber at the pipe pressure; a difference between the
        // two would make it act as soon as stepping begins.
        EXPECT_NEAR(vehicle->Brake->ValveChamberPressure(), row.params.lopp, 1e-9);
        EXPECT_GT(vehicle->BDelay2, 0.0);
        EXPECT_DOUBLE_EQ(vehicle->SafetySystem.MagnetLocation, row.params.length * 0.5 - 0.5);
    }
}

TEST(SetupCheckParameters, NamedValveVariants)
{
    struct row {
        std::string valve;
        std::type_index type;
        std::string xbt;
    };
    for (const row &r : {row{"ESt3AL2", typeid(TNESt3), "XBT NESt3, ESt3, ESt3AL2, ESt4"},
                         row{"CV1_R", typeid(TBrake), ""}, row{"CV1_L_TR", typeid(TCV1L_TR), "XBT CV1_L_T"},
                         row{"CV1", typeid(TCV1), "XBT CV1"}, row{"LSt", typeid(TLSt), "XBT LSt"},
                         row{"EP1", typeid(TEStEP1), "XBT EP1"}, row{"EP2", typeid(TEStEP2), "XBT EP2"},
                         row{"K", typeid(TWest), "XBT W, K"}}) {
        SCOPED_TRACE(r.valve);
        // Every row starts from the same wagon and changes only the valve name, so a difference in
        // type or log line comes from the name alone. CV1_R gets the base TBrake and logs no valve
        // line.
        setup_params p = cv1_r_wagon();
        p.valve = r.valve;
        auto vehicle = make_setup_vehicle(p);
        log_capture log;
        vehicle->CheckParameters(false);
        EXPECT_EQ(std::type_index(typeid(*vehicle->Brake)), r.type);
        EXPECT_EQ(xbt_lines(log), r.xbt.empty() ? 0u : 1u);
        if (!r.xbt.empty()) {
            EXPECT_EQ(log.count(r.xbt), 1u);
        }
    }
}

TEST(SetupCheckParameters, AuxiliaryReservoirVolume)
{
    // The 1.2 in the formula below is 5 less the 3.8 of max_bp. At 5.0 the divisor would be zero
    // and at 6.0 negative, so both take 0.01, as do a zero max_bp and brake system 0. A volume
    // that was read, such as 50, is kept.
    struct row {
        double max_bp;
        double bvv;
        int brake_system;
        double expected;
    };
    // 0.04 x 0.1 x 2 x pi x 3.8 / 1.2 x 1000
    for (const row r : {row{3.8, 0.0, 1, 79.587}, row{3.8, 50.0, 1, 50.0}, row{3.8, 0.0, 0, 0.01},
                        row{5.0, 0.0, 1, 0.01}, row{6.0, 0.0, 1, 0.01}, row{0.0, 0.0, 1, 0.01}}) {
        SCOPED_TRACE(r.max_bp);
        setup_params p = cv1_r_wagon();
        p.max_bp = r.max_bp;
        p.bvv = r.bvv;
        p.brake_system = r.brake_system;
        p.brake_subsystem = 0;
        auto vehicle = make_setup_vehicle(p);
        vehicle->CheckParameters(true);
        EXPECT_NEAR(vehicle->BVV, r.expected, 1e-3);
        // A reservoir's pressure is its air divided by its volume, so the 0.01 floor is what keeps
        // this finite.
        EXPECT_TRUE(std::isfinite(vehicle->Brake->AuxiliaryReservoirPressure()));
    }
}

TEST(SetupCheckParameters, PipesFollowLengthAndDelayModes)
{
    struct row {
        double length;
        int delays;
        double power;
        double capacity;
    };
    // Delay mode 1 alone gives the larger factor. With all modes (7) the power decides: 0.507 for
    // an unpowered vehicle, 0.792 at 2000. Mode 4 stays at 0.507 even with power. The 10 m rows
    // also test the 14 m minimum.
    for (const row r : {row{10.0, 2, 0.0, 14.5 * 0.507}, row{10.0, 1, 0.0, 14.5 * 0.792},
                        row{20.0, 7, 0.0, 20.5 * 0.507}, row{20.0, 7, 2000.0, 20.5 * 0.792},
                        row{20.0, 4, 2000.0, 20.5 * 0.507}}) {
        SCOPED_TRACE(r.delays);
        setup_params p = goods_wagon();
        p.length = r.length;
        p.brake_delays = r.delays;
        p.power = r.power;
        auto vehicle = make_setup_vehicle(p);
        vehicle->CheckParameters(true);
        EXPECT_NEAR(vehicle->BrakePipe->Capacity, r.capacity, 1e-12);
    }
}

TEST(SetupCheckParameters, MovingAndStandingStates)
{
    auto standing = make_setup_vehicle(goods_wagon());
    {
        log_capture log;
        standing->CheckParameters(false);
        EXPECT_EQ(log.count("Braked"), 1u);
        EXPECT_EQ(log.count("Ready to depart"), 0u);
    }
    EXPECT_EQ(standing->HandBrakePos, 20);
    EXPECT_DOUBLE_EQ(standing->BrakePipePressure, 3.5);
    EXPECT_DOUBLE_EQ(standing->PipeTargetPressure, 3.5);
    EXPECT_DOUBLE_EQ(standing->BrakeCylinderPressure, 1.9);
    EXPECT_DOUBLE_EQ(standing->LocalBrakePressure, 1.9);
    // This is an amount of air, not a pressure: 3.8 bar times the reservoir volume.
    EXPECT_DOUBLE_EQ(standing->AuxReservoirAir, 3.8 * standing->BVV);
    EXPECT_DOUBLE_EQ(standing->PipePressureLast, 3.5);

    auto moving = make_setup_vehicle(goods_wagon(), 40.0);
    {
        log_capture log;
        moving->CheckParameters(true);
        EXPECT_EQ(log.count("Ready to depart"), 1u);
        EXPECT_EQ(log.count("Braked"), 0u);
    }
    EXPECT_EQ(moving->HandBrakePos, 0);
    EXPECT_DOUBLE_EQ(moving->BrakePipePressure, 5.0);
    EXPECT_DOUBLE_EQ(moving->BrakePipe->Pressure(), 5.0);
    EXPECT_DOUBLE_EQ(moving->BrakeCylinderPressure, 0.0);
    EXPECT_NEAR(moving->Brake->AuxiliaryReservoirPressure(), 5.0, 1e-9);

    // the locomotive: the main reservoir from its volume, the handle at running or neutral
    for (int cab : {0, 1}) {
        SCOPED_TRACE(cab);
        auto loco = make_setup_vehicle(series_locomotive(), 40.0);
        // The cab and the reverser are set before the check: the cab selects the handle position,
        // and the reverser starts at 1 so that its reset to 0 can be seen.
        loco->ActiveCab = cab;
        loco->ReverserPos = 1;
        loco->CheckParameters(true);
        // Volume 1.0 times 6.5 bar times 0.98 gives 6.37. With a volume of 1.0 the air and the
        // pressure are the same number, which the main pipe takes over.
        EXPECT_NEAR(loco->CompressorTankAir, 1.0 * 6.5 * 0.98, 1e-12);
        EXPECT_NEAR(loco->MainPipePressure, 6.37, 1e-12);
        EXPECT_NEAR(loco->MainPipe->Pressure(), 6.37, 1e-12);
        // With no active cab the handle goes to -2, with one to 0.
        EXPECT_EQ(loco->BrakeHandlePos, cab == 0 ? -2 : 0);
        EXPECT_DOUBLE_EQ(loco->BrakeHandlePosReal, loco->BrakeHandlePos);
        EXPECT_EQ(loco->ReverserPos, 0);
        // A tolerance of 0.0 demands exact equality.
        EXPECT_NEAR(loco->LocalHandle->GetControlPressure(), 0.0, 0.0);
        // the lever stands where the handle was put: the other of the two positions is a move
        double const other = cab == 0 ? 0.0 : -2.0;
        loco->SetBrakeHandlePosition(other);
        EXPECT_EQ(loco->BrakeHandlePosReal, other);
    }
    auto braked_loco = make_setup_vehicle(series_locomotive());
    braked_loco->CheckParameters(false);
    // A standing locomotive starts with 0.55 of its 6.5 bar, which is 3.575, instead of the 0.98
    // used when it is ready to depart.
    EXPECT_NEAR(braked_loco->MainPipePressure, 6.5 * 0.55, 1e-12);
    EXPECT_EQ(braked_loco->BrakeHandlePos, -2);

    // without a reservoir of its own the main pipe reads 5 (5.1 standing) through a main hose
    setup_params wagon = cv1_r_wagon();
    for (bool hose : {false, true}) {
        for (bool move : {false, true}) {
            auto v = make_setup_vehicle(wagon);
            // The two values differ only in bit 0x20, the main hose. Without it the main pipe
            // stays at 0 in both states.
            v->Couplers[1].AllowedFlag = hose ? 0x23 : 0x03;
            // These wagons all have zero speed, so it is the argument, not the speed, that chooses
            // between 5.0 and 5.1.
            v->CheckParameters(move);
            EXPECT_DOUBLE_EQ(v->MainPipePressure, hose ? (move ? 5.0 : 5.1) : 0.0);
        }
    }

    // a Knorr local valve starts half applied
    auto diesel = make_setup_vehicle(diesel_locomotive());
    diesel->CheckParameters(true);
    EXPECT_DOUBLE_EQ(diesel->IndependentBrakePos, 0.5);
}

TEST(SetupCheckParameters, StartingDelayMode)
{
    struct row {
        int delays;
        int mode;
    };
    // G 1, P 2, R 4
    for (const row r : {row{7, 2}, row{1, 1}, row{4, 4}, row{3, 1}, row{6, 4}, row{2, 2}}) {
        SCOPED_TRACE(r.delays);
        setup_params p = cv1_r_wagon();
        p.brake_delays = r.delays;
        auto vehicle = make_setup_vehicle(p);
        vehicle->CheckParameters(true);
        EXPECT_EQ(vehicle->BrakeDelayMode, r.mode);
        EXPECT_EQ(vehicle->BrakeOpMode, 2);
    }
}

TEST(SetupCheckParameters, DerivedValues)
{
    auto diesel = make_setup_vehicle(diesel_locomotive());
    diesel->CheckParameters(false);
    EXPECT_EQ(diesel->CompressorPower, 3);

    setup_params electric = series_locomotive();
    electric.compressor_power = 0;
    auto loco = make_setup_vehicle(electric);
    loco->CheckParameters(false);
    EXPECT_EQ(loco->CompressorPower, 0) << "only diesels drive the compressor from the engine";

    // the ezt's FD1 applies faster
    auto ezt = make_setup_vehicle(ezt_motor_car());
    ezt->CheckParameters(false);
    // LocalHandle is held through its base class, so the cast both proves the type and gives
    // access to the FD1 fields.
    auto *fd1 = dynamic_cast<TFD1 *>(ezt->LocalHandle.get());
    ASSERT_NE(fd1, nullptr);
    EXPECT_DOUBLE_EQ(fd1->ApplySpeed, 3.5);
    EXPECT_DOUBLE_EQ(fd1->MaxPressure, 3.5);
    // The same handle class on the locomotive keeps 1.0, so the faster 3.5 belongs to the vehicle
    // type and not to TFD1.
    auto *loco_fd1 = dynamic_cast<TFD1 *>(loco->LocalHandle.get());
    ASSERT_NE(loco_fd1, nullptr);
    EXPECT_DOUBLE_EQ(loco_fd1->ApplySpeed, 1.0);

    struct magnet_row {
        double length;
        double preset;
        double expected;
    };
    // A preset of 0 means not given and yields half the length less 0.5, so 20 m gives 9.5. The
    // result is held between 0 and the length: 30 becomes 20, -3 becomes 0, and a 0.5 m vehicle
    // would get -0.25 and also becomes 0.
    for (const magnet_row r : {magnet_row{20.0, 0.0, 9.5}, magnet_row{20.0, 30.0, 20.0},
                               magnet_row{20.0, -3.0, 0.0}, magnet_row{0.5, 0.0, 0.0}}) {
        setup_params p = cv1_r_wagon();
        p.length = r.length;
        auto vehicle = make_setup_vehicle(p);
        vehicle->SafetySystem.MagnetLocation = r.preset;
        vehicle->CheckParameters(true);
        EXPECT_DOUBLE_EQ(vehicle->SafetySystem.MagnetLocation, r.expected) << r.length << " " << r.preset;
    }
}

TEST(SetupCheckParameters, UniversalControllerNeutral)
{
    struct row {
        std::vector<double> demands;
        int expected;
    };
    // Neutral is the last position before the first non-zero demand: three leading zeros give 2,
    // six give 5. A first entry that is already non-zero gives 0.
    for (const row &r : {row{{0, 0, 0, 0.5, 1, 1}, 2}, row{{0, 0.2, 0.5, 1, 1, 1}, 0},
                         row{{0.1, 0.2, 0.5, 1, 1, 1}, 0}, row{{0, 0, 0, 0, 0, 0}, 5},
                         row{{0, 0, 0, 0, 0, 0, 1}, 5}}) {
        setup_params p = ezt_motor_car();
        p.uc_max_demand = r.demands;
        auto vehicle = make_setup_vehicle(p);
        // Differs from the 2 and 0 expected in the first three rows, so a value that was not
        // recomputed shows up there.
        vehicle->UniCtrlNeutral = 5;
        vehicle->CheckParameters(true);
        EXPECT_EQ(vehicle->UniCtrlNeutral, r.expected);
    }
}

TEST(SetupCheckParameters, BrakeLoadSettingFromTheLoad)
{
    struct row {
        double medium;
        float share;
        int flag;
    };
    // 1 empty, 2 medium, 3 loaded
    for (const row r : {row{2.5, 0.34f, 1}, row{2.5, 0.35f, 2}, row{2.5, 0.5f, 2}, row{2.5, 0.55f, 3},
                        row{0.0, 0.44f, 1}, row{0.0, 0.45f, 3}, row{0.0, 0.0f, 1}}) {
        SCOPED_TRACE(r.share);
        setup_params p = goods_wagon();
        p.med_max_bp = r.medium;
        auto vehicle = make_setup_vehicle(p);
        vehicle->LoadAmount = r.share * p.max_load;
        vehicle->CheckParameters(false);
        EXPECT_EQ(vehicle->LoadFlag, r.flag);
    }

    setup_params weighed = goods_wagon();
    auto vehicle = make_setup_vehicle(weighed);
    vehicle->MaxBPMass = 30000.0; // a load-proportional brake has no setting to change
    vehicle->LoadAmount = 40.f;
    vehicle->CheckParameters(false);
    EXPECT_EQ(vehicle->LoadFlag, 1);
}

TEST(SetupCheckParameters, BrakeDelaysScatterBySeed)
{
    auto delays_with_seed = [](unsigned seed, double preset) {
        // The random engine is global, so it is seeded before the vehicle is made; both building
        // and checking then start from the same state in every call.
        global_settings().simulation_random_engine.seed(seed);
        auto vehicle = make_setup_vehicle(cv1_r_wagon());
        vehicle->BDelay1 = 7.0;
        vehicle->BDelay2 = preset;
        vehicle->CheckParameters(true);
        // The first delay keeps the value it was given; only the other three are scattered.
        EXPECT_DOUBLE_EQ(vehicle->BDelay1, 7.0);
        return std::array<double, 3>{vehicle->BDelay2, vehicle->BDelay3, vehicle->BDelay4};
    };
    const auto first = delays_with_seed(11u, 0.0);
    // A delay left at 0 takes these values before the scatter, so 4.0 ends between 3.33 and 3.6,
    // and 25.0 between 20.83 and 22.5.
    const std::array<double, 3> defaults{4.0, 25.0, 25.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(first[i], defaults[i] * 2.5 / 3.0);
        EXPECT_LE(first[i], defaults[i] * 2.7 / 3.0);
    }
    // Exact equality is intended: the same seed must give the same draws in the same order, so an
    // added or moved draw during set-up can change the delays.
    EXPECT_EQ(delays_with_seed(11u, 0.0), first);
    EXPECT_NE(delays_with_seed(12u, 0.0), first);

    const auto preset = delays_with_seed(11u, 8.0);
    // Dividing each result by its starting value leaves the bare random factor, which must be
    // equal for 8.0 and the default 4.0 under one seed.
    EXPECT_DOUBLE_EQ(preset[0] / 8.0, first[0] / 4.0) << "a read value is scattered by the same draw";
}

} // namespace
