// Animated scenery models: lamp states, fades and blinking, dark-only lamps, moving parts, the per-step pass and the node text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "core/parser.h"
#include "core/settings.h"
#include "core/timer.h"
#include "events/event_registry.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "simulation/registries.h"
#include "simulation/state_controller.h"
#include "tests/support/bare_model.h"
#include "tests/support/plain_event.h"
#include "tests/vehicle/vehicle_support.h"
#include "vehicle/anim_model.h"

namespace {

// Builds models from node text, advances them by frames of a chosen length and checks the lamps
// and parts that result. A test usually reads a model with read() or signal(), steps it with
// animate(), and calls ApplyToModel() before looking at sub-models, since that call passes the
// state on to them. Parts with a completion event are stepped by AnimateAll() instead. The clock
// override, the active part list, the event registry and the light settings are global, so the
// destructor puts them back.
class anim_model : public vehicle_test::vehicle_fixture {
protected:
    ~anim_model() override
    {
        timer_set_delta_override(frame_clock::no_override);
        TAnimModel::ActiveContainers.clear();
        simulation::event_registry.clear();
        auto &settings = global_settings();
        // These are fixed values rather than saved ones, so a test that changes another setting
        // has to restore it itself.
        settings.light_level = 1.0;
        settings.overcast = 0.1f;
        settings.light_override = 0.f;
    }

    // A model node body as the scenery gives it after the position and angle.
    static std::unique_ptr<TAnimModel> read(std::string const &body)
    {
        scene::node_header header;
        header.name = "m1";
        header.type = "model";
        auto model = std::make_unique<TAnimModel>(header);
        cParser parser(body, cParser::source_kind::text);
        model->Load(parser);
        return model;
    }
    // With lights "1" and no transition the text read is "test/three_lights.t3d none lights 1
    // notransition endmodel". Fewer states than lamps may be given.
    static std::unique_ptr<TAnimModel> signal(std::string const &lights, bool transition = true)
    {
        return read("test/three_lights.t3d none lights " + lights + (transition ? "" : " notransition") +
                    " endmodel");
    }
    // One frame of the given length.
    void animate(TAnimModel &model, double dt)
    {
        timer_set_delta_override(dt);
        // Animate() ignores a frame number it has just handled, so each call here needs a new one.
        // The counter is shared by the models of a test.
        model.Animate(++frame);
    }
    static TSubModel *part(TAnimModel &model, std::string const &name) { return model.Model->FindSubModel(name); }

    basic_event *add_event(std::string const &name)
    {
        auto event = std::make_unique<test_support::plain_event>(name);
        auto *raw = event.get();
        // The registry takes ownership, but the event object does not move, so raw stays valid
        // until the registry is cleared in the destructor.
        simulation::event_registry.insert(std::move(event));
        return raw;
    }

    std::uint64_t frame = 0;
};

// ---------------------------------------------------------------------------------------------
// lamps

TEST_F(anim_model, blinking_states_keep_their_on_and_off_times)
{
    // A lamp state as written in the node, and the seconds it should then spend lit and dark in
    // each period.
    struct row {
        float state;
        double on, off;
    };
    // 2 blinks with the model's 0.5 s times; 0.f halves f; 1.f takes f of one period; 2.f is 0.5 / f each
    for (auto const r : {row{0.5f, 0.25, 0.25}, row{0.2f, 0.1, 0.1}, row{1.25f, 0.25, 0.75}, row{2.f, 0.5, 0.5},
                         row{2.4f, 1.25, 1.25}}) {
        SCOPED_TRACE(r.state);
        // The samples lie in the middle of the lit and dark spans, away from the switching
        // moments. For 2.4 both spans are 0.5 / 0.4 = 1.25 s, so the period is 2.5 s and the
        // samples are at 0.625, 1.875 and 3.125 s; the last shows that the blink repeats.
        double const period = r.on + r.off;
        // each sample is one step from the start of the period
        for (auto const &[at, lit] : {std::pair{0.5 * r.on, 1.f}, std::pair{r.on + 0.5 * r.off, 0.f},
                                     std::pair{period + 0.5 * r.on, 1.f}}) {
            // A new model for each sample makes its single step start at phase 0. Without the
            // transition the level is fully on or off, not partway through a fade.
            auto model = signal(std::to_string(r.state), false);
            animate(*model, at);
            EXPECT_NEAR(model->LightInfo(0).level, lit, 1e-5) << "at " << at;
        }
    }
}

TEST_F(anim_model, a_negative_state_runs_the_blink_backwards)
{
    // 1.25: on for the first 0.25 s of each second; backwards, 0.1 s in sits at 0.9 of the period
    auto model = signal("-1.25", false);
    animate(*model, 0.1);
    EXPECT_EQ(model->LightInfo(0).level, 0.f);
    // Together 0.8 s have run, which backwards is 0.2 of the period, inside the lit first quarter.
    animate(*model, 0.7);
    EXPECT_EQ(model->LightInfo(0).level, 1.f); // 0.2 of the period
}

TEST_F(anim_model, steady_lamps_fade_over_the_transition_time)
{
    // three lamps read as "1 0 0": lamp 0 fades in over 0.9 * 0.5 s, lamp 1 starts lit and fades out
    auto model = signal("1 0 0");
    EXPECT_EQ(model->LightsInUse, 3);
    // Half of the 0.45 s fade, so lamp 0 is at 0.225 / 0.45 = 0.5. The next 0.3 s would carry it
    // past 1, and the level has to stop at exactly 1.
    animate(*model, 0.225);
    EXPECT_NEAR(model->LightInfo(0).level, 0.5f, 1e-5);
    EXPECT_EQ(model->LightInfo(1).level, 0.f);
    animate(*model, 0.3);
    EXPECT_EQ(model->LightInfo(0).level, 1.f);

    // Without the transition even a 0.01 s step brings the lamp to full level.
    auto sudden = signal("1", false);
    animate(*sudden, 0.01);
    EXPECT_EQ(sudden->LightInfo(0).level, 1.f);
}

TEST_F(anim_model, one_frame_number_animates_once)
{
    auto model = signal("1");
    // The override is set directly because animate() would raise the frame number on each call.
    // The second call with 7 must add nothing: the level stays at 0.1 / 0.45, about 0.22, and only
    // frame 8 takes it to about 0.44.
    timer_set_delta_override(0.1);
    model->Animate(7);
    model->Animate(7);
    EXPECT_NEAR(model->LightInfo(0).level, 0.1f / 0.45f, 1e-5);
    model->Animate(8);
    EXPECT_NEAR(model->LightInfo(0).level, 0.2f / 0.45f, 1e-5);
}

TEST_F(anim_model, applying_shows_the_lamp_parts_by_level_and_colour)
{
    // Colours are six hex digits for each lamp, and -1 leaves a lamp its own colour. FF8000 gives
    // red 255 / 255, green 128 / 255 and blue 0.
    auto model = read("test/three_lights.t3d none lights 1 0 1 lightcolors FF8000 -1 -1 endmodel");
    animate(*model, 0.225); // lamp 0 half faded in, lamp 1 dark, lamp 2 half
    model->ApplyToModel();
    EXPECT_EQ(part(*model, "Light_On00")->visible, 1);
    EXPECT_EQ(part(*model, "Light_Off00")->visible, 1); // still fading
    EXPECT_NEAR(part(*model, "Light_On00")->emission_level, 0.5f, 1e-5);
    EXPECT_EQ(part(*model, "Light_On00")->override_colour, glm::vec3(1.f, 128.f / 255.f, 0.f));
    EXPECT_EQ(part(*model, "Light_On01")->visible, 0);
    EXPECT_EQ(part(*model, "Light_Off01")->visible, 1);
    // A negative red component marks that no colour override is set.
    EXPECT_LT(part(*model, "Light_On01")->override_colour.r, 0.f); // its own colour
    // Now 0.525 s have passed, more than the 0.45 s fade, so the unlit part of lamp 0 has to
    // disappear once the state is applied again.
    animate(*model, 0.3);
    model->ApplyToModel();
    EXPECT_EQ(part(*model, "Light_Off00")->visible, 0);
}

TEST_F(anim_model, dark_only_lamps_follow_the_light_level_and_the_override)
{
    // One lamp state under given light settings, and whether the lamp should be lit. At light
    // level 0.45 the state 3.5 is lit by its own threshold of 0.5, where the default 0.325 would
    // leave it dark. For state 4 at level 0.2, an override of 2 turns the lamp off, while 5, 0 and
    // -1 leave it lit.
    struct row {
        char const *state;
        double light_level;
        float overcast;
        float override_value;
        bool lit;
    };
    for (auto const r : {row{"3", 0.2, 0.1f, 0.f, true},   // dusk, under the default 0.325
                         row{"3", 1.0, 0.1f, 0.f, false},  // day
                         row{"3", 1.0, 1.8f, 0.f, true},   // the storm's excess darkens the day
                         row{"3.5", 0.45, 0.1f, 0.f, true}, // own threshold
                         row{"4", 0.2, 0.1f, 0.f, true},
                         row{"4", 0.2, 0.1f, 2.f, false},
                         row{"4", 0.2, 0.1f, 5.f, true},
                         row{"4", 0.2, 0.1f, -1.f, true}}) {
        SCOPED_TRACE(std::string(r.state) + " at " + std::to_string(r.light_level));
        global_settings().light_level = r.light_level;
        global_settings().overcast = r.overcast;
        global_settings().light_override = r.override_value;
        auto model = signal(r.state);
        // The transition is on and 0.1 s is shorter than a fade, yet exactly one of the two parts
        // must be visible: these lamps start in their final state.
        animate(*model, 0.1);
        model->ApplyToModel();
        EXPECT_EQ(part(*model, "Light_On00")->visible, r.lit ? 1 : 0);
        EXPECT_EQ(part(*model, "Light_Off00")->visible, r.lit ? 0 : 1);
    }
}

TEST_F(anim_model, states_of_lamps_outside_the_eight_or_not_finite_are_ignored)
{
    auto model = signal("2");
    // Each of these three calls must leave the model alone. Lamp indices run from 0 to 7, so 8 is
    // the first one outside; reading it gives a state of 0 rather than failing.
    model->SetLightState(0, std::numeric_limits<float>::quiet_NaN());
    model->SetLightState(0, std::numeric_limits<float>::infinity());
    model->SetLightState(8, 1.f);
    EXPECT_EQ(model->LightState(0), 2.f);
    EXPECT_EQ(model->LightInfo(8).state, 0.f);
}

// The renderers cull a model by its radius against the distance: a radius of 0 hides it for good.
TEST_F(anim_model, the_bounding_radius_is_the_shared_models)
{
    scene::node_header header;
    header.type = "model";
    TAnimModel without(header);
    EXPECT_EQ(without.radius(), 0.f);
    TAnimModel crate(header);
    crate.Model = test_support::bare_model({"body", "lid"});
    // Set after the model was assigned, so the test also shows that radius() reads the shared
    // model when called and keeps no earlier copy.
    crate.Model->root->bounding_radius = 1.75f; // as the geometry upload leaves it
    EXPECT_EQ(crate.radius(), 1.75f);
}

// ---------------------------------------------------------------------------------------------
// moving parts

TEST_F(anim_model, containers_are_the_models_own_sub_models)
{
    auto model = read("test/one_arm.t3d none endmodel");
    EXPECT_EQ(model->LightsInUse, 0);
    // An empty name asks for a container that already exists. It gives null here because none has
    // been made, and the arm further down once it has been requested.
    EXPECT_EQ(model->GetContainer(""), nullptr);
    // The first request for a sub-model creates its container and later ones return the same
    // pointer. A name the model does not have gives null and creates nothing.
    auto const arm = model->GetContainer("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->SubModel(), part(*model, "arm"));
    EXPECT_EQ(model->GetContainer("arm"), arm);
    EXPECT_EQ(model->GetContainer(""), arm);
    EXPECT_EQ(model->GetContainer("wing"), nullptr);
}

TEST_F(anim_model, a_rotation_moves_each_angle_straight_to_its_target)
{
    auto model = signal("1");
    auto const arm = model->GetContainer("arm");
    arm->rotation = {0.0, 0.0, 350.0};
    // The arguments are the target angles and the speed in degrees per second. From 350 to 10 the
    // way is 340 degrees down, so 1.7 s at 100 reaches 180.
    arm->SetRotateAnim({0.0, 0.0, 10.0}, 100.0);
    EXPECT_EQ(arm->activity, TAnimContainer::rotating);
    animate(*model, 1.7); // 170 degrees down, not 20 up across 360
    EXPECT_DOUBLE_EQ(arm->angle, 180.0);
    // The step could cover 200 degrees with only 170 left, so the angle has to stop on the target
    // and not run past it.
    animate(*model, 2.0);
    EXPECT_DOUBLE_EQ(arm->rotation.z, 10.0);
    // The arriving step still leaves the speed set. It is cleared by the next step, which finds
    // nothing to move, so a caller sees the arrival one step late.
    EXPECT_NE(arm->rotate_speed, 0.0);
    animate(*model, 0.1); // nothing moved: arrived
    EXPECT_EQ(arm->rotate_speed, 0.0);
    model->ApplyToModel();
    EXPECT_EQ(part(*model, "arm")->euler_angles, glm::vec3(0.f, 0.f, 10.f));

    // Back at zero the part is in its rest position, so once it has settled the rotating bit is
    // dropped as well.
    arm->SetRotateAnim({0.0, 0.0, 0.0}, 100.0);
    animate(*model, 1.0);
    animate(*model, 0.1);
    EXPECT_EQ(arm->activity, 0);
}

TEST_F(anim_model, a_translation_arrives_and_a_return_home_clears_its_bit)
{
    auto model = signal("1");
    auto const arm = model->GetContainer("arm");
    // The target is 5 units away along (0.6, 0.8). At 2 units per second the first second gives an
    // offset of (1.2, 1.6), so the speed applies along the path and not to each axis.
    arm->SetTranslateAnim({3.0, 4.0, 0.0}, 2.0);
    animate(*model, 1.0);
    EXPECT_NEAR(arm->offset.x, 1.2, 1e-12);
    EXPECT_NEAR(arm->offset.y, 1.6, 1e-12);
    animate(*model, 5.0);
    EXPECT_EQ(arm->offset, glm::dvec3(3.0, 4.0, 0.0));
    animate(*model, 0.1);
    EXPECT_EQ(arm->translate_speed, 0.0);
    // The part has stopped but is still displaced, so its bit stays set. Only the return to a zero
    // offset below clears it.
    EXPECT_EQ(arm->activity, TAnimContainer::translating);
    arm->SetTranslateAnim({0.0, 0.0, 0.0}, 10.0);
    animate(*model, 1.0);
    animate(*model, 0.1);
    EXPECT_EQ(arm->activity, 0);
    model->ApplyToModel();
    EXPECT_EQ(part(*model, "arm")->offset, glm::vec3(0.f));
}

TEST_F(anim_model, a_part_with_a_completion_event_moves_in_the_step_pass_and_launches_once)
{
    auto *done = add_event("m1.arm:done");
    auto model = signal("1");
    auto const arm = model->GetContainer("arm");
    // The completion target is given before the movement starts. The part is then in the static
    // step list, which is what AnimateAll() works through.
    arm->SetCompletionTarget(done);
    arm->SetRotateAnim({45.0, 0.0, 0.0}, 30.0);
    ASSERT_EQ(TAnimModel::ActiveContainers.size(), 1u);
    animate(*model, 1.0);
    EXPECT_EQ(arm->rotation.x, 0.0) << "drawing does not step it";
    // 45 degrees at 30 per second take 1.5 s, or 150 steps of 0.01 s. The ten extra steps leave
    // room for rounding and for the step that notices the arrival.
    for (int step = 0; step < 160; ++step) {
        TAnimModel::AnimateAll(0.01);
    }
    EXPECT_EQ(arm->rotation.x, 45.0);
    EXPECT_EQ(done->queued, 1);
    EXPECT_TRUE(TAnimModel::ActiveContainers.empty());
    // The part left the list when it finished, so a further pass must not queue the event again.
    TAnimModel::AnimateAll(0.01);
    EXPECT_EQ(done->queued, 1);
}

TEST_F(anim_model, the_state_step_moves_parts_by_count_times_sub_step)
{
    auto *done = add_event("m1.arm:done");
    auto model = signal("1");
    auto const arm = model->GetContainer("arm");
    arm->SetCompletionTarget(done);
    arm->SetTranslateAnim({0.0, 10.0, 0.0}, 1.0);
    // Five sub-steps of 0.01 s at 1 unit per second move the part by 0.05. The completion event
    // matters here, as it puts the part into the step pass that this update runs.
    simulation::global_state().update(0.01, 5);
    EXPECT_NEAR(arm->offset.y, 0.05, 1e-12);
}

TEST_F(anim_model, a_destroyed_models_part_leaves_the_step_list)
{
    auto *done = add_event("m1.arm:done");
    auto model = signal("1");
    model->GetContainer("arm")->SetCompletionTarget(done);
    model->GetContainer("arm")->SetRotateAnim({90.0, 0.0, 0.0}, 10.0);
    // Destroying the model frees its parts, so the static list must drop its pointer to the arm;
    // otherwise the next pass would step freed memory. The unfinished movement must not queue its
    // event either.
    model.reset();
    TAnimModel::AnimateAll(0.01);
    EXPECT_TRUE(TAnimModel::ActiveContainers.empty());
    EXPECT_EQ(done->queued, 0);
}

// ---------------------------------------------------------------------------------------------
// node text

TEST_F(anim_model, the_node_text_reads_back_to_the_same_model)
{
    auto model = read("test/three_lights *lamps lights 1 0.5 2.4 lightcolors FF0000 -1 00FF7F notransition "
                      "angles 1.5 90 -2 endmodel");
    // The body text holds no position, so it is set by hand. These values are exact in binary and
    // therefore print without rounding digits.
    model->location = {12.5, 0.25, -300.0};
    std::ostringstream first;
    model->export_body(first);
    EXPECT_EQ(first.str(), "model 12.5 0.25 -300 0 test/three_lights.t3d *lamps lights 1 0.5 2.4 lightcolors FF0000 "
                           "-1 00FF7F notransition angles 1.5 90 -2 endmodel\n");

    // The prefix turns the exported body into a whole node. The exported text names the model file
    // with its extension although the input left it out, so the comparison is between the first
    // and second export, not with the input.
    auto *again = simulation::global_state().spawn_model("node -1 0 m2 " + first.str(), "m2", model->location);
    ASSERT_NE(again, nullptr);
    std::ostringstream second;
    again->export_body(second);
    EXPECT_EQ(second.str(), first.str());
    EXPECT_EQ(again->Angles, model->Angles);
    EXPECT_EQ(again->LightTextureName, "lamps");
    for (unsigned light = 0; light < 3; ++light) {
        EXPECT_EQ(again->LightInfo(light).state, model->LightInfo(light).state);
        EXPECT_EQ(again->LightInfo(light).colour, model->LightInfo(light).colour);
    }
    EXPECT_FALSE(again->Transition);
    // The spawned model lives in this registry, so it is cleared only after the last use of again.
    // The fixture's destructor does not clear it.
    simulation::model_registry.clear();
}

TEST_F(anim_model, a_quoted_mixed_case_texture_keeps_its_case_through_the_node_text)
{
    // A star at the start, even inside the quotes, marks a light texture: TextureName keeps the
    // star and LightTextureName drops it. Without a star the light texture name stays empty.
    struct row {
        char const *texture; // as the node gives it
        char const *name;    // the texture name read
        char const *light;   // the light texture name read
    };
    for (auto const &r : {row{"\"MyTex\"", "MyTex", ""}, row{"\"*Lamps\"", "*Lamps", "Lamps"}}) {
        SCOPED_TRACE(r.texture);
        auto model = read(std::string("test/three_lights ") + r.texture + " endmodel");
        std::ostringstream first;
        model->export_body(first);
        // The search text includes the quotes, so the export has to write them back along with the
        // upper case letters.
        EXPECT_NE(first.str().find(r.texture), std::string::npos) << first.str();
        auto *again = simulation::global_state().spawn_model("node -1 0 m2 " + first.str(), "m2", model->location);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->TextureName, r.name);
        EXPECT_EQ(again->LightTextureName, r.light);
        std::ostringstream second;
        again->export_body(second);
        EXPECT_EQ(second.str(), first.str());
        // Cleared in each round because the next one spawns a model under the same name, m2.
        simulation::model_registry.clear();
    }
}

} // namespace
