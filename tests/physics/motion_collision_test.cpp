// Collisions, automatic coupling, coupler overload and breaking of vehicles on a straight line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/random.h"
#include "core/settings.h"
#include "motion_support.h"
#include "physics/physics_types.h"

namespace {

using test_support::log_capture;
using physics_test::straight_line;
using physics_test::vehicle_def;

// Puts vehicles on a straight test line, brings them into contact or holds them apart, and checks
// what that does to their speeds, damage, couplers and log. Most tests place a pair, step the line
// in slices of dt seconds and then read the vehicles through references that the line handed out.
// The overload tests leave the line unstepped and call CouplerForce directly, so the stretch stays
// constant while the time under load grows. The elastic formula, the derailment check and the
// coupler break are also called on their own. Messages are counted from a log_capture that must
// exist before the event it is to catch.
constexpr double dt = 0.01;

// Weak springs, strong couplers and no damping: the contact is decided by the momentum exchange alone.
vehicle_def body(std::string const &name, double mass = 40000.0) {
    vehicle_def def;
    def.name = name;
    def.mass = mass;
    def.kb = 1.0e4;
    def.kc = 1.0e4;
    def.fmaxc = 1.0e7; // buffer crashes in these tests do not tear the coupler off
    def.beta = 0.0;
    return def;
}

// Holds one pair on a shared line. Tests that need several runs, or a second pair, build a local
// straight_line instead, so that no vehicle from an earlier run stands in the way.
class collision : public ::testing::Test {
protected:
    void SetUp() override { physics_test::reset_simulation(); }

    // A behind B (A at lower x), the gap between their facing ends given.
    void place(vehicle_def a, vehicle_def b, double a_kmh, double b_kmh, double gap, bool b_turned = false) {
        a_ = &line_.add(a, 0.0, false, a_kmh);
        b_ = &line_.add(b, (a.length + b.length) / 2.0 + gap, b_turned, b_kmh);
    }
    void run(int steps) {
        for (int i = 0; i < steps; ++i) {
            line_.step(dt);
        }
    }

    straight_line line_;
    TVehiclePhysics *a_ = nullptr;
    TVehiclePhysics *b_ = nullptr;
    log_capture log_;
};

// At 20 km/h A covers 5.6 cm per step, so the 5 cm gap closes at once and the rest of the second
// shows whether the report repeats. The check with the names swapped catches a second report made
// from B's side.
TEST_F(collision, twenty_kmh_against_a_standing_vehicle_reports_once) {
    place(body("A"), body("B"), 20.0, 0.0, 0.05);
    run(100);
    EXPECT_EQ(log_.count("Bad driving: A and B collided with velocity 20 km/h"), 1u);
    EXPECT_EQ(log_.count_starting("Bad driving: B and A collided"), 0u);
}

// With equal masses an elastic hit swaps the speeds: A all but stops and B leaves with A's 14
// km/h.
TEST_F(collision, below_fifteen_kmh_nothing_is_reported_but_the_vehicles_exchange_speeds) {
    place(body("A"), body("B"), 14.0, 0.0, 0.05);
    run(100);
    EXPECT_EQ(log_.count_starting("Bad driving:"), 0u);
    EXPECT_EQ(a_->Damage, 0);
    EXPECT_EQ(b_->Damage, 0);
    EXPECT_LT(line_.world_speed_kmh(0), 0.5);
    EXPECT_NEAR(line_.world_speed_kmh(1), 14.0, 0.5);
}

// The momentum exchange changes each speed in inverse proportion to the mass. With 100 t against
// 20 t, a 50 km/h hit would take about 17 km/h from the heavy vehicle and give the light one about
// 83; at 80 km/h the figures are about 27 and 133. That is why the heavy one derails only in the
// second row.
TEST_F(collision, the_lighter_vehicle_derails_first) {
    struct row {
        double kmh;
        bool heavy_derails;
    };
    for (row const r : {row{50.0, false}, row{80.0, true}}) {
        SCOPED_TRACE(r.kmh);
        straight_line line;
        log_capture log;
        auto &heavy = line.add(body("A", 100000.0), 0.0, false, r.kmh);
        auto &light = line.add(body("B", 20000.0), 14.05, false, 0.0);
        for (int i = 0; i < 100; ++i) {
            line.step(dt);
        }
        EXPECT_EQ(light.Damage, damage::derailed);
        EXPECT_EQ(light.DerailCause, derail_cause::collision);
        EXPECT_EQ(log.count("Bad driving: B derailed"), 1u);
        // Damage is a set of bits, so it is reduced to a bool before it is compared with the
        // expected outcome.
        EXPECT_EQ(heavy.Damage != 0, r.heavy_derails);
        EXPECT_EQ(log.count("Bad driving: A derailed"), r.heavy_derails ? 1u : 0u);
    }
}

TEST_F(collision, without_crash_damage_only_the_momentum_is_exchanged) {
    global_settings().crashdamage = false;
    place(body("A", 100000.0), body("B", 20000.0), 80.0, 0.0, 0.05);
    run(10);
    EXPECT_EQ(log_.count_starting("Bad driving:"), 0u);
    EXPECT_EQ(a_->Damage, 0);
    EXPECT_EQ(b_->Damage, 0);
    // elastic: (m1 - m2) / (m1 + m2) and 2 m1 / (m1 + m2) of the closing speed
    double const m1 = a_->TotalMass;
    double const m2 = b_->TotalMass;
    EXPECT_NEAR(line_.world_speed_kmh(0), 80.0 * (m1 - m2) / (m1 + m2), 0.1);
    EXPECT_NEAR(line_.world_speed_kmh(1), 80.0 * 2.0 * m1 / (m1 + m2), 0.1);
}

// Closing at 20 km/h derails vehicles of equal mass, which keeps their speeds from being
// exchanged; so the report is checked with damage on and the exchange with damage off.
TEST_F(collision, a_turned_vehicle_ahead_is_met_along_the_full_headings) {
    place(body("A"), body("B"), 30.0, 10.0, 0.05, true);
    run(30);
    EXPECT_EQ(log_.count("Bad driving: A and B collided with velocity 20 km/h"), 1u);
    // Together with the exact count above, this rules out a further report of the same pair at
    // some other speed.
    EXPECT_EQ(log_.count_starting("Bad driving: A and B collided"), 1u);

    global_settings().crashdamage = false;
    straight_line line;
    auto &a = line.add(body("A"), 0.0, false, 30.0);
    auto &b = line.add(body("B"), 14.05, true, 10.0);
    for (int i = 0; i < 100; ++i) {
        line.step(dt);
    }
    EXPECT_NEAR(a.Velocity * 3.6, 10.0, 0.2);
    // B takes over A's 30 km/h and still moves in the same direction along the line, which for a
    // turned vehicle is -30 / 3.6 m/s.
    EXPECT_NEAR(b.Velocity, -30.0 / 3.6, 0.06);
    EXPECT_GT(line.gap(0), 0.0) << "the pair separates after the exchange";
}

// The centres stand 13.75 m apart, so the ends overlap by 0.25 m from the start. Deep overlap
// alone must not count as a crash: with no closing speed there is no momentum to exchange, coupled
// or not.
TEST_F(collision, a_pair_running_together_past_the_buffer_travel_keeps_its_speed) {
    for (bool const coupled : {false, true}) {
        SCOPED_TRACE(coupled ? "coupled" : "uncoupled");
        straight_line line;
        log_capture log;
        auto &a = line.add(body("A"), 0.0, false, 80.0);
        auto &b = line.add(body("B"), 14.0 - 0.25, true, 80.0);
        if (coupled) {
            // End 0 meets end 0 because B is turned; for two vehicles facing the same way the
            // joint would be end 0 to end 1.
            ASSERT_TRUE(a.CoupleTo(0, 0, &b, 1 | 2 | 4, true, false));
        }
        line.step(dt);
        // Shows that the step did register the contact, so the unchanged speeds below are not
        // simply the result of the pair being passed over.
        EXPECT_TRUE(a.Couplers[0].CollisionCheck);
        EXPECT_EQ(log.count_starting("Bad driving:"), 0u);
        EXPECT_EQ(a.Damage | b.Damage, 0);
        EXPECT_NEAR(line.world_speed_kmh(0), 80.0, 0.05);
        EXPECT_NEAR(line.world_speed_kmh(1), 80.0, 0.05);
    }
}

// The function rewrites both speeds in place and returns the momentum passed between the vehicles:
// 1000 kg x 10 m/s = 10000. The last argument is true for an uncoupled pair, which can push but
// not pull.
TEST(collision_velocities, exchanges_elastically_and_damps_both_speeds) {
    double p = 10.0;
    double q = 0.0;
    EXPECT_DOUBLE_EQ(collision_velocities(p, q, 1000.0, 1000.0, 0.0, true), 10000.0);
    EXPECT_DOUBLE_EQ(p, 0.0);
    EXPECT_DOUBLE_EQ(q, 10.0);

    // separating and uncoupled: nothing; coupled: the coupler pulls them together
    double r = 0.0;
    double s = 10.0;
    EXPECT_EQ(collision_velocities(r, s, 1000.0, 1000.0, 0.0, true), 0.0);
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(s, 10.0);
    EXPECT_NE(collision_velocities(r, s, 1000.0, 1000.0, 0.0, false), 0.0);
    EXPECT_DOUBLE_EQ(r, 10.0);

    // damping scales both speeds, not only their difference: a pair at one speed slows down
    double u = 20.0;
    double v = 20.0;
    EXPECT_EQ(collision_velocities(u, v, 1000.0, 1000.0, 0.5, true), 0.0);
    // A damping of 0.5 leaves each speed at sqrt(0.5) of its value, 20 becoming about 14.14, which
    // halves the kinetic energy.
    EXPECT_NEAR(u, 20.0 * std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(v, 20.0 * std::sqrt(0.5), 1e-12);

    double w = 5.0;
    double x = 0.0;
    // Two zero masses would make the mass ratio 0 / 0; the result must be 0 with both speeds
    // untouched.
    EXPECT_EQ(collision_velocities(w, x, 0.0, 0.0, 0.0, true), 0.0);
    EXPECT_EQ(w, 5.0);
    EXPECT_EQ(x, 0.0);
}

// The line is never stepped, so the 5 m gap keeps the pair apart and the direct calls are the only
// cause of derailment. The first cause has to survive a later one.
TEST_F(collision, a_second_derailment_changes_nothing) {
    place(body("A"), body("B"), 20.0, 0.0, 5.0);
    a_->CheckDerailment(derail_cause::collision);
    double const velocity = a_->Velocity;
    // Drops the messages of the first derailment, so the final check sees only what the second
    // call writes.
    log_.clear();
    a_->CheckDerailment(derail_cause::gauge);
    EXPECT_EQ(a_->DerailCause, derail_cause::collision);
    EXPECT_EQ(a_->Velocity, velocity);
    EXPECT_TRUE(log_.lines().empty());
}

// Lets A roll into B with automatic couplers on every end and reports the gap at which they
// joined. The tests start unarmed, so readiness has to arise from the approach itself.
class automatic_coupler : public ::testing::Test {
protected:
    void SetUp() override { physics_test::reset_simulation(); }

    static vehicle_def automatic(std::string const &name) {
        auto def = body(name);
        def.coupler_type = coupler_type::automatic;
        return def;
    }
    // A rolls at 3 km/h into B standing; returns the gap (m, negative: buffer travel used) at
    // which they coupled, or +inf when they did not before the buffers were pressed 0.05 m.
    double approach(double start_gap, bool armed, std::string const &control_b = "ep") {
        a_ = &line_.add(automatic("A"), 0.0, false, 3.0);
        b_ = &line_.add(automatic("B"), 14.0 + start_gap, false, 0.0);
        for (auto *vehicle : {a_, b_}) {
            for (auto &coupler : vehicle->Couplers) {
                coupler.AutomaticFlag = 1 | 2 | 4;
                coupler.AutoCoupleReady = armed;
                // The control line, bit 4, is joined only when both ends name the same control
                // system; A is "ep" throughout, so control_b decides.
                coupler.ControlType = vehicle == a_ ? "ep" : control_b;
            }
        }
        // At 3 km/h the gap shrinks by about 8 mm a step, so 0.2 m takes some 24 steps; the limit
        // of 1000 ends the loop if the buffers never get pressed that far.
        for (int i = 0; i < 1000 && line_.gap(0) > -0.05; ++i) {
            // Taken before the step, so the returned value is the gap the coupling step started
            // from, not the one it left behind.
            double const gap = line_.gap(0);
            line_.step(dt);
            if (a_->Couplers[0].CouplingBits != 0) {
                return gap;
            }
        }
        return INFINITY;
    }

    straight_line line_;
    TVehiclePhysics *a_ = nullptr;
    TVehiclePhysics *b_ = nullptr;
};

TEST_F(automatic_coupler, couples_once_armed_and_pressed_one_centimetre) {
    double const gap = approach(0.2, false);
    ASSERT_TRUE(std::isfinite(gap));
    EXPECT_LE(gap, -0.01);
    // The threshold can be overshot by part of a step's travel; two steps are allowed, which puts
    // the lower bound at about -0.027 m.
    EXPECT_GT(gap, -0.01 - 3.0 / 3.6 * dt * 2.0);
    EXPECT_EQ(a_->Couplers[0].CouplingBits, 1 | 2 | 4);
    EXPECT_EQ(b_->Couplers[1].CouplingBits, 1 | 2 | 4);
    EXPECT_EQ(a_->Couplers[0].Partner, b_);
    EXPECT_EQ(b_->Couplers[1].PartnerEnd, 0);
    EXPECT_NE(a_->CouplerSoundFlags & 0x100, 0);
    EXPECT_FALSE(a_->Couplers[0].AutoCoupleReady);
    EXPECT_FALSE(b_->Couplers[1].AutoCoupleReady);
}

// A start at 0.04 m is too close to make the couplers ready, whereas 0.2 m in the test above is
// enough. Being pressed together is then not sufficient.
TEST_F(automatic_coupler, does_not_couple_without_being_armed_by_a_gap) {
    EXPECT_FALSE(std::isfinite(approach(0.04, false)));
    EXPECT_EQ(a_->Couplers[0].CouplingBits, 0);
    EXPECT_EQ(a_->CouplerSoundFlags & 0x100, 0);
}

TEST_F(automatic_coupler, leaves_out_the_control_line_between_different_control_systems) {
    ASSERT_TRUE(std::isfinite(approach(0.2, false, "pneumatic")));
    EXPECT_EQ(a_->Couplers[0].CouplingBits, 1 | 2);
}

class coupler_overload : public ::testing::Test {
protected:
    void SetUp() override { physics_test::reset_simulation(); }

    // A coupled pair held 0.15 m apart: past one coupler's travel, so the full spring pulls.
    void hold_apart(int coupler_type_code) {
        auto def = body("A");
        def.coupler_type = coupler_type_code;
        def.kc = 3.0e6;
        def.fmaxc = 1.0e5;
        auto other = def;
        other.name = "B";
        a_ = &line_.add(def, 0.0);
        b_ = &line_.add(other, 14.15);
        ASSERT_TRUE(b_->CoupleTo(1, 0, a_, 1 | 2 | 4, true, false));
    }
    // Seconds until A's front coupler broke, or -1 when it held for a minute.
    double pull(int steps = 6000) {
        for (int i = 0; i < steps; ++i) {
            double const force = a_->CouplerForce(0, dt);
            EXPECT_GT(std::abs(force), a_->Couplers[0].FmaxC);
            if (a_->Couplers[0].CouplingBits == 0) {
                return (i + 1) * dt;
            }
        }
        return -1.0;
    }

    straight_line line_;
    TVehiclePhysics *a_ = nullptr;
    TVehiclePhysics *b_ = nullptr;
    log_capture log_;
};

TEST_F(coupler_overload, breaks_a_screw_coupler_with_simulation_draws_only) {
    hold_apart(coupler_type::screw);
    // auto const makes copies of both engines, so the later comparisons show whether any number
    // was drawn in between.
    auto const cosmetic = global_settings().cosmetic_random_engine;
    auto const simulation = global_settings().simulation_random_engine;
    double const seconds = pull();
    EXPECT_GT(seconds, 1.0) << "no draw before a second of overload";
    EXPECT_EQ(b_->Couplers[1].CouplingBits, 0);
    EXPECT_EQ(log_.count("Bad driving: A broke a coupler"), 1u);
    EXPECT_NE(a_->Damage & damage::coupler_broken, 0);
    EXPECT_TRUE(a_->EventFlag);
    EXPECT_TRUE(a_->HoseTornFlag);
    // Equal state means that the break drew nothing from the cosmetic engine, while the simulation
    // engine must have moved on.
    EXPECT_TRUE(global_settings().cosmetic_random_engine == cosmetic);
    EXPECT_FALSE(global_settings().simulation_random_engine == simulation);
}

// Crash damage is switched off only after the first pull, so there the coupler type alone keeps
// the joint whole. The second pair has no articulated type set and holds because of the setting.
TEST_F(coupler_overload, never_breaks_an_articulated_coupler_or_without_crash_damage) {
    hold_apart(coupler_type::articulated);
    EXPECT_LT(pull(), 0.0);
    EXPECT_EQ(a_->Damage, 0);

    global_settings().crashdamage = false;
    straight_line line;
    auto def = body("C");
    def.kc = 3.0e6;
    def.fmaxc = 1.0e5;
    auto &c = line.add(def, 0.0);
    auto &d = line.add(def, 14.15);
    ASSERT_TRUE(d.CoupleTo(1, 0, &c, 1, true, false));
    for (int i = 0; i < 6000; ++i) {
        c.CouplerForce(0, dt);
    }
    EXPECT_EQ(c.Couplers[0].CouplingBits, 1);
    EXPECT_EQ(log_.count_starting("Bad driving:"), 0u);
}

// The break has to clear the end that the partner recorded for this joint, here B's end 1.
// Assuming the opposite end, 0, would cut B from C and leave half of the A-B joint standing.
TEST(coupler_break, clears_the_turned_partners_joined_coupler_only) {
    straight_line line;
    log_capture log;
    auto &a = line.add(body("A"), 0.0);
    auto &b = line.add(body("B"), 14.0, true);
    auto &c = line.add(body("C"), 28.0);
    ASSERT_TRUE(a.CoupleTo(1, 1, &b, 1 | 2, true, false)); // end 1 to end 1: B stands turned
    ASSERT_TRUE(b.CoupleTo(0, 1, &c, 1 | 2, true, false));
    a.CheckCouplerBreak(1);
    EXPECT_EQ(a.Couplers[1].CouplingBits, 0);
    EXPECT_EQ(b.Couplers[1].CouplingBits, 0);
    EXPECT_EQ(b.Couplers[0].CouplingBits, 1 | 2);
    EXPECT_EQ(c.Couplers[1].CouplingBits, 1 | 2);
    EXPECT_TRUE(a.HoseTornFlag);
    EXPECT_EQ(log.count("Bad driving: A broke a coupler"), 1u);
}

} // namespace
