// Vehicle animations: record kinds, bindings by prefix, pantograph geometry, updaters, keyframe inputs and their order.
#include <cmath>
#include <stdexcept>
#include <string>

#include <glm/ext/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include <gtest/gtest.h>

#include "appearance_support.h"
#include "resources/anim2.h"
#include "resources/submodel.h"

namespace {

using test_support::appearance_test;

// Exercises the path from an appearance text to moving submodels. Most cases hand load() a
// "models:" text, which creates the animation records, binds parts by name prefix and derives
// pantograph geometry, and then read the result through record() and pantograph(). The updater
// cases share one loaded vehicle, change its physics or angles, call run() and compare submodel
// offsets and rotations. Physics values that choose an updater or a distance have to be set before
// load(), while positions and angles are set before run(). The last cases cover the inputs that
// keyframe animations read and what happens when an input index is refused.
TEST(vehicle_animation_record, init_gives_each_kind_its_code_and_slots)
{
    struct row {
        int kind;
        int code;
        int slots;
    };
    // For kinds 0 to 8 the high hex digit of the code is the kind and the low one the slot count:
    // kind 5 gives 0x55 with 5 slots, kind 6 gives 0x68 with 8. Kind 9 lies past the table and
    // falls back to 0x00.
    row const rows[]{{0, 0x00, 0}, {1, 0x10, 0}, {2, 0x20, 0}, {3, 0x30, 0}, {4, 0x40, 0},
                     {5, 0x55, 5}, {6, 0x68, 8}, {7, 0x70, 0}, {8, 0x80, 0}, {9, 0x00, 0}};
    for (auto const &r : rows) {
        TAnim record;
        // Starts from a value other than -1, so the check below shows that Init itself resets the
        // distance, even for kinds without slots.
        record.LodDistanceSquared = 5.f;
        EXPECT_EQ(record.Init(r.kind), r.slots) << r.kind;
        EXPECT_EQ(record.KindCode, r.code) << r.kind;
        EXPECT_EQ(record.LodDistanceSquared, -1.f);
        EXPECT_EQ(record.Pantograph != nullptr, r.kind == 5) << r.kind;
    }
}

// The counts are listed by kind, and the records follow in that order: two of kind 0 at 0 and 1,
// four of kind 1 at 2 to 5, two of kind 5 at 6 and 7, one of kind 6 at 8, nine in all.
TEST_F(appearance_test, animation_counts_make_the_records_and_one_slot_array)
{
    // The count list has no closing -1 here, so the next word has to end it without being lost.
    load("models: parts.t3d animations: 2 4 0 0 0 2 1 animwheelprefix: wheel endmodels");
    EXPECT_EQ(vehicle->AnimationTotal, 9);
    ASSERT_EQ(vehicle->Animations.size(), 9u);
    // The pantograph pointer refers into the Animations array itself, at the first record of kind
    // 5, and is not a separate list.
    EXPECT_EQ(vehicle->PantographAnimations, &record(6));
    EXPECT_EQ(record(7).Slots, record(6).Slots + 5);
    EXPECT_EQ(record(8).Slots, record(6).Slots + 10); // two pantographs of five slots, then kind 6
    EXPECT_EQ(record(8).Kind(), 6);
    EXPECT_NE(record(1).Submodel, nullptr); // the word after the counts was read as a key

    auto refused = make_vehicle();
    // The sum is 4097 records. The whole list is refused, not cut down to a smaller size.
    load("models: parts.t3d animations: 4000 97 -1 endmodels", "none", refused.get());
    EXPECT_TRUE(was_logged("Bad model: animation count out of range in \"dynamic/mmd/t.mmd\""));
    EXPECT_TRUE(refused->Animations.empty());
}

// In the axle text "1'Co'1" the digit 1 stands for one axle and C for three, so five wheels split
// into groups 0, 1 1 1 and 2.
TEST_F(appearance_test, wheels_take_groups_from_the_axle_text)
{
    // The draw range and the diameters go in before the load, because the record's distance and
    // group are worked out while the file is read.
    global_settings().draw_range_factor = 1.5f;
    vehicle->Physics->D = 1.2f;
    vehicle->Physics->Dl = 0.9f;
    vehicle->Physics->Axle = "1'Co'1";
    load("models: parts.t3d animations: 5 -1 animwheelprefix: wheel endmodels");
    int const groups[]{0, 1, 1, 1, 2};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(record(i).Group, groups[i]) << i;
        EXPECT_EQ(record(i).Updater, &TDynamicObject::UpdateAxle);
    }
    // 1.5 * 1.2 * 200 is 360, and the record keeps the square, 129600, to compare with squared
    // distances.
    float const reach = 1.5f * 1.2f * 200.f;
    EXPECT_FLOAT_EQ(record(0).LodDistanceSquared, reach * reach);

    // With all three diameters equal, each wheel falls in group 1, although the axle text is the
    // same as above.
    auto same = make_vehicle();
    same->Physics->D = same->Physics->Dl = same->Physics->Dt = 1.f;
    same->Physics->Axle = "1'Co'1";
    load("models: parts.t3d animations: 5 -1 animwheelprefix: wheel endmodels", "none", same.get());
    for (auto const &r : same->Animations) {
        EXPECT_EQ(r.Group, 1);
    }
}

// One number is used for both doors and steps, but steps have updaters for methods 1 and 2 only. A
// method without an updater leaves the pointer null.
TEST_F(appearance_test, door_and_step_updaters_follow_the_opening_methods)
{
    struct row {
        int method;
        TAnim::updater door;
        TAnim::updater step;
    };
    row const rows[]{{1, &TDynamicObject::UpdateDoorSlide, &TDynamicObject::UpdateStepSlide},
                     {2, &TDynamicObject::UpdateDoorRotate, &TDynamicObject::UpdateStepRotate},
                     {3, &TDynamicObject::UpdateDoorFold, nullptr},
                     {4, &TDynamicObject::UpdateDoorPlug, nullptr},
                     {5, nullptr, nullptr}};
    for (auto const &r : rows) {
        auto target = make_vehicle();
        target->Physics->DoorOpenMethod = r.method;
        target->Physics->PlatformOpenMethod = r.method;
        // Two records of kind 1 come first and one of kind 7 after them, so the doors are records
        // 0 and 1 and the step is record 2.
        load("models: parts.t3d animations: 0 2 0 0 0 0 0 1 -1 animdoorprefix: door animstepprefix: step endmodels",
             "none", target.get());
        auto const &door = target->Animations[1];
        EXPECT_EQ(door.Updater, r.door) << r.method;
        // Door numbers start from one: the second door has Index 2, while the second pantograph
        // further down has Index 1.
        EXPECT_EQ(door.Index, 2);
        // The limits are squares: 90000 is 300 squared for doors, 22500 is 150 squared for steps.
        EXPECT_EQ(door.LodDistanceSquared, 90000.f);
        EXPECT_EQ(target->Animations[2].Updater, r.step) << r.method;
        EXPECT_EQ(target->Animations[2].LodDistanceSquared, 22500.f);
    }
}

TEST_F(appearance_test, pantograph_geometry_comes_from_the_model)
{
    load("models: parts.t3d animations: 0 0 0 0 0 2 -1\n"
         "animpantrd1prefix: pantrd1_ animpantrg1prefix: pantrg1_ animpantslprefix: pantsl_\n"
         "pantfactors: -3 3 0.3 0.3 endmodels");
    // Location holds the position along the vehicle in [0], the height in [1] and the sideways
    // position in [2].
    auto const &p = pantograph(0);
    EXPECT_NEAR(p.Location[2], 0.0, 1e-6);
    EXPECT_NEAR(p.Location[1], 3.5, 1e-6);
    // The model's 3.5 wins over the 3 that the pantfactors line would give.
    EXPECT_NEAR(p.Location[0], 3.5, 1e-5);
    // The lower arm spans 1.2 along and 0.06 up, so its length is about 1.2015 and its rest angle
    // about 0.05 radians. The upper arm is treated the same way with 1.7 and 0.5.
    EXPECT_NEAR(p.LowerArmLength, std::hypot(1.2, 0.06), 1e-6);
    EXPECT_NEAR(p.RestAngle, std::atan2(0.06, 1.2), 1e-6);
    EXPECT_NEAR(p.UpperArmLength, std::hypot(1.7, 0.5), 1e-6);
    EXPECT_NEAR(p.UpperArmAngleRest, std::atan2(0.5, 1.7), 1e-6);
    EXPECT_NEAR(p.HorizontalOffset, 0.5, 1e-6);
    EXPECT_NEAR(p.BaseHeight, 0.1, 1e-5);
    // Each sine times its length gives back the vertical span, so the folded height is 0.5 + 0.06
    // + 0.1 = 0.66.
    double const h = std::sin(p.UpperArmAngleRest) * p.UpperArmLength + std::sin(p.RestAngle) * p.LowerArmLength + 0.1;
    EXPECT_NEAR(p.Height, h, 1e-5);
    EXPECT_NEAR(pantograph(1).Location[0], -3.5, 1e-5);
    EXPECT_DOUBLE_EQ(p.HeadHalfWidth, 0.3);
    EXPECT_EQ(vehicle->PantographSounds.size(), 2u);
    EXPECT_EQ(vehicle->PantographAnimations[1].Index, 1);
    EXPECT_EQ(vehicle->PantographAnimations[1].Updater, &TDynamicObject::UpdatePantograph);
    // the sounds sit at the pantograph: (0, pivot height, -head position)
    EXPECT_NEAR(vehicle->PantographSounds[1].first.get_offset().z, 3.5f, 1e-5f);
    EXPECT_NEAR(vehicle->PantographSounds[0].second.get_offset().y, 3.5f, 1e-5f);
}

TEST_F(appearance_test, a_scaled_head_or_a_missing_part_falls_back_to_the_factors)
{
    load("models: scaled_head.t3d animations: 0 0 0 0 0 2 -1\n"
         "animpantrd1prefix: pantrd1_ animpantrd2prefix: pantrd2_ animpantslprefix: pantsl_\n"
         "pantfactors: -3 3 0.6 0.3 endmodels");
    EXPECT_TRUE(was_logged("Bad model: dynamic/mmd/scaled_head.t3d, scale of pantsl_1 is 133.100009%"));
    // Two pantographs are declared but the model has a head for the first one only. The missing
    // part is logged and the load goes on.
    EXPECT_TRUE(was_logged("Bad model: dynamic/mmd/t.mmd - missed submodel pantsl_2"));
    // f2 above 0.5 takes f3; the signs flip
    EXPECT_DOUBLE_EQ(pantograph(0).BaseHeight, 0.3);
    // The factor -3 becomes 3.0, where the geometry in parts.t3d gave 3.5.
    EXPECT_DOUBLE_EQ(pantograph(0).Location[0], 3.0);
    // the second lower arm gives no pivot: the first one's geometry set it already
    EXPECT_NEAR(pantograph(0).Location[1], 3.5, 1e-6);
}

// The two lower arm prefixes can come in either order. The second arm only fills an unset pivot,
// while the first arm's geometry overwrites whatever is there.
TEST_F(appearance_test, the_second_lower_arm_sets_the_pivot_only_while_it_is_unset)
{
    load("models: parts.t3d animations: 0 0 0 0 0 1 -1 animpantrd2prefix: pantrd2_ animpantrd1prefix: pantrd1_ "
         "endmodels");
    // raw local matrices, no axis change: x 0.3, y 4.0 + 0.054
    EXPECT_NEAR(pantograph(0).Location[2], 0.0, 1e-6) << "the lower arm's geometry came after and won";
    auto second = make_vehicle();
    model_cache::instance().clear(); // a model not yet prepared: the raw matrices are in the file's axes
    load("models: parts.t3d animations: 0 0 0 0 0 1 -1 animpantrd2prefix: pantrd2_ endmodels", "none",
         second.get());
    // Reached directly, because the pantograph() helper reads only the fixture's own vehicle.
    auto const &p = *second->PantographAnimations[0].Pantograph;
    EXPECT_NEAR(p.Location[2], 0.3, 1e-6);
    EXPECT_NEAR(p.Location[1], 4.054, 1e-5);
    // the cache now holds the model prepared (the arm's matrix turned to the vehicle axes): the
    // next vehicle still reads the pivot in the file's axes
    auto third = make_vehicle();
    load("models: parts.t3d animations: 0 0 0 0 0 1 -1 animpantrd2prefix: pantrd2_ endmodels", "none",
         third.get());
    auto const &q = *third->PantographAnimations[0].Pantograph;
    EXPECT_NEAR(q.Location[2], 0.3, 1e-6);
    EXPECT_NEAR(q.Location[1], 4.054, 1e-5);
}

// Loads one vehicle with a part for each updater under test. The counts give record 0 the wheel, 1
// and 2 the doors, 3 the pantograph, 4 the step, and 5 and 6 the mirrors; the tests rely on these
// positions.
struct updater_test : appearance_test {
    void SetUp() override
    {
        // Has to come first, since it creates the vehicle whose physics is changed next.
        appearance_test::SetUp();
        auto &physics = *vehicle->Physics;
        // The opening methods are set before the load, which picks each record's updater from
        // them.
        physics.DoorOpenMethod = 4;
        physics.DoorMaxShiftPlug = 0.2f;
        physics.PlatformOpenMethod = 1;
        physics.PlatformMaxShift = 0.5f;
        physics.MirrorMaxShift = 90.0;
        load("models: parts.t3d animations: 1 2 0 0 0 1 0 1 2 -1\n"
             "animwheelprefix: wheel animdoorprefix: door animstepprefix: step animmirrorprefix: mirror\n"
             "animpantrd1prefix: pantrd1_ animpantrd2prefix: pantrd2_ animpantrg1prefix: pantrg1_ "
             "animpantslprefix: pantsl_ endmodels");
    }
    // Dereferences the lookup result, so the name must exist in the loaded model.
    TSubModel &part(std::string const &name) { return *vehicle->GetSubmodel(vehicle->Model, name); }
    // At distance zero no record of this fixture is skipped for being too far away.
    void run() { vehicle_animation_access::run(*vehicle, 0.0); }
};

TEST_F(updater_test, door_plug_moves_out_then_along)
{
    struct row {
        float p;
        glm::vec3 offset;
    };
    // At 0.05 the door has moved 0.1 out, half of the 0.2 plug shift, and not yet along. At 0.5 it
    // is fully out and has slid 0.4, the position less the 0.1 spent moving out. The larger
    // position comes first, so the second row also shows that the slide returns to zero.
    row const rows[]{{0.5f, {0.2f, 0.f, 0.4f}}, {0.05f, {0.1f, 0.f, 0.f}}};
    for (auto const &r : rows) {
        vehicle->Physics->Doors[0].Position = r.p; // door 2 is side 0
        run();
        EXPECT_NEAR(part("door2").offset.x, r.offset.x, 1e-6f) << r.p;
        EXPECT_NEAR(part("door2").offset.z, r.offset.z, 1e-6f) << r.p;
    }
}

TEST_F(updater_test, door_fold_turns_the_child_back_and_the_grandchild_about_y)
{
    auto &door = record(1);
    // The fixture loaded plug doors, so the updater is swapped by hand. The position then serves
    // directly as an angle in degrees: 30 turns the door by 30, its child by -60 and the
    // grandchild by 30.
    door.Updater = &TDynamicObject::UpdateDoorFold;
    // Door 1 follows side 1, just as door 2 follows side 0.
    vehicle->Physics->Doors[1].Position = 30.f;
    run();
    EXPECT_EQ(part("door1").rotation_angle, 30.f);
    EXPECT_EQ(part("door1a").rotation_angle, -60.f);
    EXPECT_EQ(part("door1b").rotation_axis, glm::vec3(0.f, 1.f, 0.f));
    EXPECT_EQ(part("door1b").rotation_angle, 30.f);
}

TEST_F(updater_test, mirrors_open_only_at_the_occupied_end)
{
    EXPECT_EQ(record(5).Index, 0);
    EXPECT_EQ(record(6).Index, 17);
    // Positions are fractions of MirrorMaxShift, which is 90 here: 1.0 gives 90 degrees and 0.5
    // gives 45.
    vehicle->MirrorPositions = {1.0, 0.5};
    struct row {
        int cab;
        float front;
        float rear;
    };
    row const rows[]{{1, 90.f, 0.f}, {-1, 0.f, 45.f}, {0, 0.f, 0.f}};
    for (auto const &r : rows) {
        vehicle->Physics->OccupiedCab = r.cab;
        // The value -1 is one the updater would not produce here, so an expected 0 proves that the
        // closed mirror was written too.
        part("mirror1").rotation_angle = part("mirror2").rotation_angle = -1.f;
        run();
        EXPECT_EQ(part("mirror1").rotation_angle, r.front) << r.cab;
        EXPECT_EQ(part("mirror2").rotation_angle, r.rear) << r.cab;
    }
}

TEST_F(updater_test, pantograph_arms_turn_by_the_angle_changes_in_degrees_and_wheels_by_the_rates)
{
    auto &p = pantograph(0);
    // The angles are kept in radians and only their change from rest reaches the parts. Both lower
    // arms get 10, the upper arm gets the sum 10 - 25 = -15, and the head gets the upper change
    // alone, -25.
    p.LowerArmAngle = p.RestAngle + glm::radians(10.0);
    p.UpperArmAngle = p.UpperArmAngleRest + glm::radians(-25.0);
    vehicle->WheelAngles[1] = 40.0;
    vehicle->WheelAngleRates[1] = 90.0;
    run();
    EXPECT_NEAR(part("pantrd1_1").rotation_angle, 10.f, 1e-4f);
    EXPECT_EQ(part("pantrd1_1").rotation_axis, glm::vec3(-1.f, 0.f, 0.f));
    EXPECT_NEAR(part("pantrd2_1").rotation_angle, 10.f, 1e-4f);
    EXPECT_NEAR(part("pantrg1_1").rotation_angle, -15.f, 1e-4f);
    EXPECT_NEAR(part("pantsl_1").rotation_angle, -25.f, 1e-4f);
    EXPECT_EQ(part("wheel1").rotation_angle, 40.f);
    ASSERT_NE(part("wheel1").extra_transform, nullptr);
    // The extra transform turns the wheel about x by the rate taken as degrees; for 90 the
    // compared element is the sine, 1.
    auto const expected = glm::rotate(glm::mat4(1.f), glm::radians(90.f), glm::vec3(1.f, 0.f, 0.f));
    EXPECT_NEAR((*part("wheel1").extra_transform)[1][2], expected[1][2], 1e-6f);
    EXPECT_EQ(part("wheel1").animation_owner, vehicle.get());
}

TEST_F(updater_test, records_run_only_within_their_distance)
{
    vehicle->Physics->Doors[0].Position = 0.5f;
    vehicle_animation_access::run(*vehicle, 95000.0); // beyond the doors' 90000
    EXPECT_EQ(part("door2").offset.x, 0.f);
    vehicle_animation_access::run(*vehicle, 160000.0);
    EXPECT_EQ(part("door2").offset.x, 0.f);
    // 80000 is under the doors' limit, so the same position that was ignored twice now moves the
    // door by the full plug shift.
    vehicle_animation_access::run(*vehicle, 80000.0);
    EXPECT_NEAR(part("door2").offset.x, 0.2f, 1e-6f);
}

TEST_F(updater_test, animation_inputs_read_the_vehicle_and_refuse_bad_indices)
{
    auto &physics = *vehicle->Physics;
    // A wheel input is the fraction of a turn with whole turns dropped: 370 degrees leaves 10,
    // which gives 10 / 360, about 0.028.
    vehicle->WheelAngles[2] = 370.0;
    physics.ReverserPos = -1;
    physics.Couplers[1].Elongation = -0.1;
    physics.Couplers[1].DmaxB = 0.03;
    EXPECT_NEAR(vehicle->AnimationInput(0, 2).first, 10.0 / 360.0, 1e-6);
    EXPECT_EQ(vehicle->AnimationInput(9, 0).first, 0.f);
    // The coupler is pressed in by 0.1, but the input stops at DmaxB, 0.03.
    EXPECT_NEAR(vehicle->AnimationInput(3, 1).first, 0.03f, 1e-7f);
    physics.Couplers[1].TypeOverride = 1;
    EXPECT_EQ(vehicle->AnimationInput(3, 1).second, 0.f);
    EXPECT_NEAR(vehicle->AnimationInput(5, 0).first, pantograph(0).Height, 1e-6);

    struct row {
        int kind;
        int index;
        char const *error;
    };
    // The rows sit just past each end of the allowed range: three wheel groups, two couplers and
    // the single pantograph of this fixture.
    row const rows[]{{0, 3, "Illegal wheel index"},
                     {0, -1, "Illegal wheel index"},
                     {3, 2, "Illegal coupler index"},
                     {5, 1, "Illegal pantograph index"},
                     {5, -1, "Illegal pantograph index"}};
    for (auto const &r : rows) {
        try {
            vehicle->AnimationInput(r.kind, r.index);
            // Reached only when nothing was thrown, so an index that is wrongly accepted fails the
            // test.
            ADD_FAILURE() << r.kind << " " << r.index;
        } catch (std::runtime_error const &error) {
            EXPECT_STREQ(error.what(), r.error);
        }
    }
}

TEST_F(appearance_test, keyframe_entries_drive_their_part_and_refused_inputs_are_dropped)
{
    vehicle->Physics->Doors[0].Position = 0.5f;
    // Each node gives a part, an animation file, an input count and then kind, index and scale per
    // input. The vehicle has no pantograph, so the second node is refused. The third is dropped
    // whole, although its first input is valid.
    load("models: parts.t3d animations: 1 -1 endmodels\n"
         "animations: node wiper anims/swing 1 door 0 1.0 node wiper anims/swing 1 pant 0 1\n"
         "node wiper anims/swing 2 door 0 1 wheel 7 1 endanimations");
    EXPECT_TRUE(was_logged("Bad model: Illegal pantograph index in \"dynamic/mmd/t.mmd\""));
    EXPECT_TRUE(was_logged("Bad model: Illegal wheel index in \"dynamic/mmd/t.mmd\""));
    ASSERT_EQ(vehicle->KeyframeAnimations.size(), 1u);
    auto &wiper = *vehicle->KeyframeAnimations[0].Submodel;
    EXPECT_NE(wiper.flags & submodel_flags::animated, 0u);
    vehicle_animation_access::run(*vehicle, 100.0);
    EXPECT_EQ(wiper.animation_mode, submodel_animation::matrix);
    // the door of side 0, scaled by 1
    float const input[1]{0.5f};
    // The door position 0.5 times the scale 1.0 is the sampled input.
    auto const expected = vehicle->KeyframeAnimations[0].Animation->Sample(input, 1);
    EXPECT_EQ(wiper.matrix_animation, expected);
    // Makes sure the sample is no identity matrix, which an untouched part could match by chance.
    EXPECT_NE(expected, glm::mat4(1.f));
    EXPECT_NE(wiper.extra_transform, nullptr);
}

} // namespace
