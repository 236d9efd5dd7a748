// The ordered systems step: command order, the line breaker's automatic closing, the battery,
// the pantograph air, the converter and the three electric train lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "fiz_support.h"
#include "physics/physics_types.h"

namespace {

using fiz_test::fiz_files;

constexpr double step = 0.01; // s

// A 3 kV locomotive with two pantographs; the keys of `extra` join its "Cntrl." line.
std::string locomotive_text(std::string const &extra) {
    return "Param. Category=train M=80000 Vmax=125 PWR=2000\n"
           "Dimensions: L=16.5 H=4.3 W=3.0\n"
           "Wheels: D=1.25 Axle=Bo'Bo'\n"
           "Engine: EngineType=Dumb Ftmax=200000\n"
           "Brake: BrakeValve=ESt3 NBpA=2 MaxBP=3.8 BCN=4 BCR=0.2 BCD=0.1 BCS=0.06 BSA=0.03 BCM=6.3 HiPP=5 "
           "LoPP=3.5 Vv=1.2 MinCP=6.5 MaxCP=8 CompressorSpeed=0.03\n"
           "BuffCoupl. CType=Screw kC=3000 DmaxC=0.1 FmaxC=1500 kB=4000 DmaxB=0.1 FmaxB=1100 AllowedFlag=511\n"
           "Cntrl. BrakeSystem=Pneumatic BCPN=0 MCPN=4 SCDelay=0.4 PantValveStart=Automatic " + extra + "\n"
           "Power: EnginePower=CurrentCollector CollectorsNo=2 MaxVoltage=4000 MinPress=3.5 MaxPress=5.0\n"
           "Light: LMaxVoltage=110\n";
}

// A coach without a battery or power of its own, heated from the train line.
std::string coach_text() {
    return "Param. Category=train M=40000 Vmax=160 HeatingP=40\n"
           "Dimensions: L=24.5 H=4.0 W=2.9\n"
           "Wheels: D=0.92 Axle=2'2'\n"
           "Brake: BrakeValve=KE NBpA=2 MaxBP=3.8 BCN=1 BCR=0.2 BCD=0.15 BCS=0.06 BSA=0.03 BCM=10 Vv=0\n"
           "BuffCoupl. CType=Screw kC=3000 DmaxC=0.1 FmaxC=1500 kB=3000 DmaxB=0.1 FmaxB=1000 AllowedFlag=511\n"
           "Cntrl. BrakeSystem=Pneumatic BCPN=0\n"
           "Clima: Heating=PowerCable HPowerTrans=ElectricPower\n";
}

class SystemsStep : public ::testing::Test {
protected:
    std::unique_ptr<TVehiclePhysics> read(std::string const &text) {
        auto result = files_.read_text(text);
        EXPECT_TRUE(result.ok);
        result.vehicle->CheckParameters(false);
        return std::move(result.vehicle);
    }

    // A locomotive under a 3 kV wire, its cab active and its battery on.
    TVehiclePhysics &locomotive(std::string const &extra) {
        // The wire voltage belongs to line_, so it is set on every call; a test that replaces
        // line_ has to do so before calling this.
        auto &loco = line_.add(read(locomotive_text(extra)), 0.0);
        line_.wire.Voltage = 3000.0;
        loco.ActivateCab(true);
        loco.SetBattery(true, 0);
        return loco;
    }

    void run(double seconds) {
        // The time is computed as i * step rather than summed, and the 1e-9 margin keeps rounding
        // from adding a step: run(0.05) takes five steps, i = 0 to 4.
        for (int i = 0; i * step < seconds - 1e-9; ++i) {
            line_.step(step);
        }
    }

    fiz_files files_;
    physics_test::straight_line line_;
};

TEST_F(SystemsStep, LineBreakerClosesByItselfOnlyWhenNotManual) {
    struct row {
        char const *main_start;
        bool closes;
    };
    for (auto const &r : {row{"Automatic", true}, row{"Manual", false}}) {
        SCOPED_TRACE(r.main_start);
        // A fresh line for each case keeps the previous case's locomotive and its closed breaker
        // out of this one.
        line_ = physics_test::straight_line{};
        auto &loco = locomotive(std::string("MainInitTime=2 MainStart=") + r.main_start);
        // Minus one marks an event that has not been seen, because 0.0 is a valid time for the
        // first step.
        double raised_at = -1.0;
        double closed_at = -1.0;
        // The limit is 10 s. The manual case has to run all of it, which is what makes its open
        // breaker at the end meaningful.
        for (int i = 0; i < 1000 && closed_at < 0.0; ++i) {
            line_.step(step);
            if (raised_at < 0.0 && loco.Pantographs[0].Raised) {
                raised_at = i * step;
            }
            if (loco.LineBreakerClosed) {
                closed_at = i * step;
            }
        }
        ASSERT_GE(raised_at, 0.0) << "the automatic valve raises the pantographs";
        if (r.closes) {
            ASSERT_GE(closed_at, 0.0);
            // The tolerance allows five steps either way, so a delay between 1.95 s and 2.05 s
            // passes.
            EXPECT_NEAR(closed_at - raised_at, 2.0, 0.05) << "MainInitTime after the voltage came";
        } else {
            EXPECT_LT(closed_at, 0.0);
        }
    }
}

TEST_F(SystemsStep, QueuedControllerCommandIsAppliedByTheNextStep) {
    auto &loco = locomotive("");
    loco.QueueExternalCommand("MainCtrl", 3.0, 0.0, loco.Position);
    // Checked before any step, so that a command applied at the moment of queueing would fail
    // here.
    EXPECT_EQ(loco.MainCtrlPos, 0);
    line_.step(step);
    EXPECT_EQ(loco.MainCtrlPos, 3);
}

TEST_F(SystemsStep, BatteryStaysWithinItsRange) {
    auto &loco = locomotive("");
    line_.wire.Voltage = 0.0; // no charging: the battery runs down
    // The start values lie outside the expected range on the wrong side, so the first step
    // replaces both.
    double lowest = 1e9;
    double highest = 0.0;
    // These steps cover 80 s, and both extremes are taken after each one, so a brief excursion is
    // caught too.
    for (int i = 0; i < 8000; ++i) {
        line_.step(step);
        lowest = std::min(lowest, loco.LMaxVoltage);
        highest = std::max(highest, loco.LMaxVoltage);
    }
    EXPECT_GE(lowest, 0.01);
    EXPECT_LE(highest, 110.0);
}

// Standing with the battery on and nothing charging it, a driver has minutes, not seconds, to raise
// a pantograph and close the line breaker: the loads are volts per hour.
TEST_F(SystemsStep, IdleBatteryLastsWhileTheLocomotiveIsPrepared) {
    auto &loco = locomotive("");
    line_.wire.Voltage = 0.0;
    run(600.0);
    // The drop is 2 V/h over a sixth of an hour, about 0.33 V, which leaves about 109.67 V.
    EXPECT_NEAR(loco.LMaxVoltage, 110.0 - 2.0 / 6.0, 0.05) << "2 V an hour for ten minutes";
    // The limit is about 70 V.
    EXPECT_GT(loco.LMaxVoltage, 110.0 / 1.57) << "above the voltage that opens the line breaker";
}

TEST_F(SystemsStep, EmptyPantographReservoirFillsWithoutNaN) {
    auto &loco = locomotive("PantCompressorStart=Automatic");
    // Reservoir and pantograph pressure both start at zero, the case where a calculation that
    // divides by either would give NaN or infinity.
    loco.PantographAir = 0.0;
    loco.PantographPressure = 0.0;
    loco.MainPipePressure = 0.0; // nothing in the feed pipe to fill it from
    line_.wire.Voltage = 0.0;
    double before = loco.PantographAir;
    run(1.0);
    ASSERT_TRUE(std::isfinite(loco.PantographAir));
    EXPECT_TRUE(loco.AuxCompressorOn);
    EXPECT_GT(loco.PantographAir, before);
    EXPECT_TRUE(std::isfinite(loco.PantographPressure));
}

TEST_F(SystemsStep, ConverterComesOnAfterItsStartDelay) {
    auto &loco = locomotive("MainStart=Automatic ConverterStart=Automatic ConverterStartDelay=3");
    double closed_at = -1.0;
    double on_at = -1.0;
    for (int i = 0; i < 2000 && on_at < 0.0; ++i) {
        line_.step(step);
        // Both times come from the same loop and step count, so their difference is the delay
        // itself, without the time spent raising the pantographs.
        if (closed_at < 0.0 && loco.LineBreakerClosed) {
            closed_at = i * step;
        }
        if (loco.ConverterOn) {
            on_at = i * step;
        }
    }
    ASSERT_GE(closed_at, 0.0);
    ASSERT_GE(on_at, 0.0);
    EXPECT_NEAR(on_at - closed_at, 3.0, 0.05);
    // The circuit is checked one step after the converter was first seen on, which gives the
    // supply a step to follow it.
    line_.step(step);
    EXPECT_TRUE(loco.PowerCircuitOn) << "the converter feeds the 110 V circuit";
}

TEST_F(SystemsStep, TrainLinesFeedACoachThroughTheirCouplingBits) {
    struct row {
        int bits;
        bool fed;
    };
    // The two cases differ only in the 24 V supply bit, so a difference in the coach's circuit
    // comes from that bit and not from being coupled.
    for (auto const &r : {row{coupling::mechanical | coupling::supply_24v, true}, row{coupling::mechanical, false}}) {
        SCOPED_TRACE(r.bits);
        line_ = physics_test::straight_line{};
        auto &loco = locomotive("");
        // The offset is half of each length, 8.25 m + 12.25 m = 20.5 m, which sets the two
        // vehicles end to end.
        auto &coach = line_.add(read(coach_text()), -20.5);
        ASSERT_TRUE(loco.CoupleTo(1, 0, &coach, r.bits, true, false));
        run(0.05);
        // The coach's own battery must be off, or a live circuit would not prove that the line
        // feeds it.
        EXPECT_FALSE(coach.Battery);
        EXPECT_EQ(coach.BatteryCircuitOn, r.fed);
    }
}

TEST_F(SystemsStep, HeatingLineFeedsTheCoachAndShowsInTheFeedersCurrent) {
    // MainInitTime=0 removes the wait before the breaker closes, so the 2 s run below is long
    // enough for the heating to come on.
    auto &loco = locomotive("MainStart=Automatic MainInitTime=0");
    auto &coach = line_.add(read(coach_text()), -20.5);
    ASSERT_TRUE(loco.CoupleTo(1, 0, &coach, coupling::mechanical | coupling::heating, true, false));
    // Heating is switched on in both vehicles: the coach as the consumer and the locomotive as the
    // feeder of the line.
    coach.SetHeating(true, 0);
    loco.SetHeating(true, 0);
    run(2.0);
    ASSERT_TRUE(coach.HeatingActive);
    EXPECT_NEAR(coach.HeatingVoltage, 3000.0, 1.0);
    // 40 kW at 3 kV
    EXPECT_NEAR(loco.LineCurrent, 40000.0 / 3000.0, 0.2);
}

} // namespace
