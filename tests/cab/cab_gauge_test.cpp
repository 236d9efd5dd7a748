// TCabGauge on the fixture cab: entry reading, value setting and its sounds, movement, animation and visibility.
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cab/cab_gauge.h"
#include "core/parser.h"
#include "core/settings.h"
#include "core/timer.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "tests/cab/cab_fixture.h"
#include "tests/support/bare_model.h"
#include "tests/support/tiny_wav.h"
#include "vehicle/dynamic_object.h"

namespace {

// The tests write a cab entry as text, load it into a gauge and then read the gauge's fields, the
// turn or shift of its sub-models and the play counts of its sounds. A gauge holds a desired and a
// current value: UpdateValue changes the desired one and may play a sound, Update moves the
// current one and the sub-model after it, and PutValue sets both at once. Sub-models belong to the
// shared cab model, so what one gauge did to them is still there for the next gauge in the same
// test. The constructor prepares the vehicle, the camera and the sound files that the entries
// name.
class cab_gauge : public cab_test::cab_fixture {
protected:
    cab_gauge()
    {
        loco = vehicle("loco");
        loco->CabModel = cab_model();
        // The camera stands at the vehicle, so distance plays no part in whether a sound starts.
        global_settings().camera.position = loco->Position;
        for (auto const *name : {"inc", "dec", "on", "off", "two", "one", "minus", "nine", "fallback"}) {
            test_support::write_tiny_wav(scratch.path() / "sounds" / (std::string(name) + ".wav"));
        }
    }

    // The factor multiplies the entry's scales, and 1 leaves them as written. The vehicle supplies
    // the models to search and becomes the owner of the sounds, so loco must be set first.
    TCabGauge loaded(std::string const &entry, double factor = 1.0)
    {
        TCabGauge gauge;
        cParser parser(entry, cParser::source_kind::text);
        gauge.Load(parser, loco, factor);
        return gauge;
    }
    // The search goes through the vehicle's current cab model, so it gives null once a test has
    // taken that model away.
    TSubModel *part(std::string const &name) { return submodel(loco->CabModel, name); }

    // Counts starts since the sound was made, so repeated checks on one sound compare running
    // totals.
    static int starts(sound_source const &sound) { return sound.main_part().play_count; }

    TDynamicObject *loco = nullptr;
};

TEST_F(cab_gauge, load_reads_both_forms_and_binds_the_named_sub_models)
{
    // After the type word come scale, offset and friction. The capitals show that neither the name
    // nor the type word depends on case in this form.
    auto line = loaded("MainCtrl ROT 0.5 0.25 0.3");
    EXPECT_EQ(line.SubModel, part("mainctrl"));
    EXPECT_EQ(line.SubModelOn, nullptr);
    EXPECT_EQ(line.AnimationType, gauge_animation::rotate);
    EXPECT_FLOAT_EQ(line.Scale, 0.5f);
    EXPECT_FLOAT_EQ(line.Offset, 0.25f);
    EXPECT_FLOAT_EQ(line.Friction, 0.3f);
    // With no end value or end scale in the entry both stay at -1.
    EXPECT_FLOAT_EQ(line.EndValue, -1.f);
    EXPECT_FLOAT_EQ(line.EndScale, -1.f);
    EXPECT_NE(part("mainctrl")->flags & submodel_flags::animated, 0u);

    // "name" is missing, so "name_off" is the first sub-model; "name_on" the second.
    auto block = loaded("{ button2 mov 1 0 0 type: push soundinc: inc.wav }");
    EXPECT_EQ(block.SubModel, part("button2_off"));
    EXPECT_EQ(block.SubModelOn, part("button2_on"));
    EXPECT_EQ(block.AnimationType, gauge_animation::move);
    EXPECT_EQ(block.Type(), 2);
    EXPECT_FALSE(block.SoundInc.empty());
    EXPECT_EQ(block.SoundInc.owner, loco);
    // The sounds read from the entry get the vehicle as owner and sit at the centre of the first
    // sub-model, while the template they start from stays without an owner.
    EXPECT_EQ(block.SoundTemplate.owner, nullptr);
    EXPECT_EQ(block.SoundInc.get_offset(), part("button2_off")->GeometryCentre(1.f));

    // a block cut short by the end of input still loads
    EXPECT_EQ(loaded("{ mainctrl rot 1 0 0 type: delayed").Type(), 6);
}

TEST_F(cab_gauge, type_words_choose_animation_and_interaction)
{
    struct row {
        char const *word;
        int animation;
    };
    // The variants ending in "var" read two more numbers, the end value and end scale, so the
    // entry carries them for each word and the plain types leave them unread. An unknown word such
    // as "spin" gives animation 0, which is none.
    for (auto const &r : std::vector<row>{{"rot", 1}, {"rotvar", 1}, {"mov", 2}, {"movvar", 2}, {"wip", 3},
                                           {"dgt", 4}, {"spin", 0}}) {
        EXPECT_EQ(loaded(std::string("mainctrl ") + r.word + " 1 0 0 1 1").AnimationType, r.animation) << r.word;
    }
    struct interaction {
        char const *word;
        int type;
    };
    // Three words mean spring-return, in capitals as well, and "toggle" gives the same type 1 as
    // an entry with no type at all.
    for (auto const &r : std::vector<interaction>{{"push", 2}, {"IMPULSE", 2}, {"return", 2}, {"pushtoggle", 3},
                                                  {"delayed", 6}, {"toggle", 1}}) {
        EXPECT_EQ(loaded(std::string("{ mainctrl rot 1 0 0 type: ") + r.word + " }").Type(), r.type) << r.word;
    }
    EXPECT_EQ(loaded("mainctrl rot 1 0 0").Type(), 1);
}

TEST_F(cab_gauge, the_factor_scales_scale_and_end_scale_but_not_the_offset)
{
    // The numbers are scale 1, offset 0.5, friction 0, end value 10 and end scale 0.5. The factor
    // 0.1 turns the scales into 0.1 and 0.05 and leaves the offset and end value as written.
    auto gauge = loaded("needle1 rotvar 1 0.5 0 10 0.5", 0.1);
    EXPECT_FLOAT_EQ(gauge.Scale, 0.1f);
    EXPECT_FLOAT_EQ(gauge.EndScale, 0.05f);
    EXPECT_FLOAT_EQ(gauge.EndValue, 10.f);
    EXPECT_FLOAT_EQ(gauge.Offset, 0.5f);
    EXPECT_TRUE(gauge.Interpolate);
}

TEST_F(cab_gauge, sub_models_are_searched_per_model_cab_model_first)
{
    // "name_off" of the cab model wins over "name" of the interior; a name only in the interior is found there
    loco->InteriorModel = test_support::bare_model({"button2", "inside_on"});
    EXPECT_EQ(loaded("button2 rot 1 0 0").SubModel, part("button2_off"));
    auto inside = loaded("inside rot 1 0 0");
    // The two sub-models are looked up independently: "inside" has an on part but no first part,
    // and the missing one does not discard the other.
    EXPECT_EQ(inside.SubModel, nullptr);
    EXPECT_EQ(inside.SubModelOn, loco->InteriorModel->FindSubModel("inside_on"));
    loco->CabModel = nullptr;
    // With no cab model the interior is searched, and there the plain name matches.
    EXPECT_EQ(loaded("button2 rot 1 0 0").SubModel, loco->InteriorModel->FindSubModel("button2"));
}

TEST_F(cab_gauge, a_missing_sub_model_is_reported_and_the_gauge_still_loads)
{
    struct row {
        char const *entry;
        char const *shown;
    };
    // The one-line form reports the name in lower case, while the block form keeps it as written.
    for (auto const &r : std::vector<row>{{"Nothing rot 1 0 0", "nothing"},
                                          {"{ Nothing rot 1 0 0 soundinc: inc.wav }", "Nothing"}}) {
        // The log is emptied for each row so that the count of one below belongs to this load
        // alone.
        log.clear();
        auto gauge = loaded(r.entry);
        auto const message = std::string("Bad model: failed to locate sub-model \"") + r.shown +
                             "\" in 3d model(s) of \"loco\"";
        EXPECT_EQ(log.count(message), 1u) << r.entry;
        EXPECT_EQ(gauge.SubModel, nullptr);
        // With no sub-model there is no centre to take, so the sound keeps its zero offset.
        EXPECT_EQ(gauge.SoundInc.get_offset(), glm::vec3(0.f));
        gauge.PutValue(1.f);
        gauge.Update(true); // moves nothing, and does not crash
    }
}

TEST_F(cab_gauge, block_keys_read_sounds_numbered_sounds_and_soundproofing)
{
    // Commas, semicolons and line breaks all separate entries. The number may be negative or
    // follow other letters, as in "soundx9", while "sound-" holds no number and is passed over
    // with its value, as is the unknown key "colour". That leaves the keys 2, -3 and 9.
    auto gauge = loaded("{ mainctrl rot 1 0 0\n"
                        "  sound2: two.wav, sound2: one.wav; sound-3: minus.wav soundx9: nine.wav\n"
                        "  sound-: ignored.wav colour: red\n"
                        "  soundon: on.wav soundoff: off.wav sounddec: dec.wav\n"
                        "  soundproofing: [0.1 0.2 0.3 0.4 0.5 0.6] }");
    ASSERT_EQ(gauge.NumberedSounds.size(), 3u);
    // The gauge does not keep the file name, so a sound loaded from two.wav serves for comparing
    // buffers and shows which of the two files stayed.
    sound_source two;
    two.deserialize_text("two.wav", 0);
    EXPECT_EQ(gauge.NumberedSounds.at(2).main_part().buffer, two.main_part().buffer); // the first definition stays
    EXPECT_TRUE(gauge.NumberedSounds.contains(-3));
    EXPECT_TRUE(gauge.NumberedSounds.contains(9));
    EXPECT_EQ(gauge.NumberedSounds.at(9).owner, loco);
    EXPECT_FALSE(gauge.SoundOn.empty());
    EXPECT_FALSE(gauge.SoundOff.empty());
    EXPECT_FALSE(gauge.SoundDec.empty());
    EXPECT_TRUE(gauge.SoundInc.empty());

    std::array<float, 6> const proofing{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    // The six values come last in the entry and still reach the sounds read before them, and even
    // the increase sound, for which the entry has no file.
    for (auto const *sound : {&gauge.SoundInc, &gauge.SoundDec, &gauge.SoundOn, &gauge.SoundOff,
                              &gauge.NumberedSounds.at(-3)}) {
        EXPECT_TRUE(sound->soundproofing_set);
        EXPECT_EQ(sound->soundproofing, proofing);
    }
    EXPECT_FALSE(gauge.SoundTemplate.soundproofing_set);
}

TEST_F(cab_gauge, init_places_only_sounds_without_an_offset)
{
    TCabGauge gauge;
    // This offset is set before Init, as a sound's own definition could do it, and must survive;
    // the increase sound is left at zero and is moved to the sub-model.
    gauge.SoundDec.offset(1.f, 2.f, 3.f);
    gauge.Init(part("mainctrl"), nullptr, gauge_animation::rotate, 1.f, 0.f, 0.f, 0.25f);
    EXPECT_EQ(gauge.SoundInc.get_offset(), part("mainctrl")->GeometryCentre(1.f));
    // Makes sure the centre is not the origin, as otherwise the check above would pass with the
    // sound never placed.
    EXPECT_NE(gauge.SoundInc.get_offset(), glm::vec3(0.f));
    EXPECT_EQ(gauge.SoundDec.get_offset(), glm::vec3(1.f, 2.f, 3.f));
    EXPECT_FLOAT_EQ(gauge.GetValue(), 0.25f);
}

TEST_F(cab_gauge, values_play_numbered_then_direction_sounds_with_lasting_flags)
{
    auto gauge = loaded("{ mainctrl rot 1 0 0 sound2: two.wav soundinc: inc.wav sounddec: dec.wav }");
    // The value goes from 0 to the whole number 2, which has its own sound, so that one plays
    // instead of the increase sound.
    EXPECT_TRUE(gauge.UpdateValue(2.f));
    EXPECT_EQ(starts(gauge.NumberedSounds.at(2)), 1);
    EXPECT_EQ(gauge.NumberedSounds.at(2).play_flags(), 0);
    EXPECT_EQ(starts(gauge.SoundInc), 0);
    // The direction of the next change is judged against the current value, so it has to catch up
    // first: from 2 to 2.5 is then a rise.
    gauge.Update(true); // no friction: current follows at once

    EXPECT_TRUE(gauge.UpdateValue(2.5f));
    EXPECT_EQ(starts(gauge.SoundInc), 1);
    EXPECT_EQ(gauge.SoundInc.play_flags(), 2);
    gauge.Update(true);

    // 2.504 is still 250 hundredths: nothing changes
    EXPECT_TRUE(gauge.UpdateValue(2.504f));
    EXPECT_FLOAT_EQ(gauge.GetDesiredValue(), 2.5f);
    EXPECT_EQ(starts(gauge.SoundInc), 1);

    // a whole number without a numbered sound takes the direction sound, still with flags 2
    EXPECT_TRUE(gauge.UpdateValue(1.f));
    EXPECT_EQ(starts(gauge.SoundDec), 1);
    EXPECT_EQ(gauge.SoundDec.play_flags(), 2);
    EXPECT_EQ(gauge.PlayFlags, 2);
}

TEST_F(cab_gauge, without_an_own_sound_the_cab_sound_plays)
{
    // Friction 0.4 is given and no update follows, so the current value stays 0 through both calls
    // below.
    auto gauge = loaded("{ mainctrl rot 1 0 0.4 soundinc: inc.wav sounddec: dec.wav }");
    sound_source fallback(sound_placement::internal, 7.5f);
    fallback.deserialize_text("fallback.wav", 0);
    fallback.owner = loco;

    // The result says whether the cab's sound was used, so it is false when the gauge's own sound
    // did the work. UpdateValue has the other sense: false means the gauge had nothing to play.
    EXPECT_FALSE(gauge.UpdateValueWithSound(1.f, &fallback)); // the gauge's increase sound played
    EXPECT_EQ(starts(gauge.SoundInc), 1);
    EXPECT_EQ(starts(fallback), 0);

    // back to the current value, which has not moved yet: no direction, so the cab's sound
    EXPECT_TRUE(gauge.UpdateValueWithSound(0.f, &fallback));
    EXPECT_EQ(starts(fallback), 1);
    EXPECT_EQ(starts(gauge.SoundDec), 0);
    EXPECT_EQ(fallback.play_flags(), gauge.PlayFlags);

    // a gauge with no sounds at all reports false; without a cab sound nothing more plays
    auto silent = loaded("mainctrl rot 1 0 0");
    EXPECT_FALSE(silent.UpdateValue(3.f));
    EXPECT_FALSE(silent.UpdateValueWithSound(4.f, nullptr));
}

TEST_F(cab_gauge, values_that_are_not_finite_are_ignored)
{
    auto gauge = loaded("{ counter dgt 1 0 0 soundinc: inc.wav }");
    gauge.PutValue(3.f);
    for (float const bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        // True here means that no other sound is needed, which is why the next call plays nothing
        // even though it is given a sound.
        EXPECT_TRUE(gauge.UpdateValue(bad));
        EXPECT_FALSE(gauge.UpdateValueWithSound(bad, &gauge.SoundInc));
        gauge.PutValue(bad);
        EXPECT_FLOAT_EQ(gauge.GetDesiredValue(), 3.f);
        EXPECT_FLOAT_EQ(gauge.GetValue(), 3.f);
    }
    EXPECT_EQ(starts(gauge.SoundInc), 0);

    // huge values saturate instead of overflowing; the drum shows the largest int
    EXPECT_TRUE(gauge.UpdateValue(1e12f));
    gauge.Update(true);
    EXPECT_FLOAT_EQ(part("0")->rotation_angle, 7 * -36.f);
    EXPECT_FLOAT_EQ(part("1")->rotation_angle, 4 * -36.f);
}

TEST_F(cab_gauge, friction_moves_part_of_the_way_per_frame)
{
    struct row {
        float friction;
        double delta;
        float start;
        float expected;
    };
    // The part of the way covered in a frame is the delta divided by the friction: 0.1 / 0.4 =
    // 0.25, so from 0 towards 1 the gauge reaches 0.25. In the last row the rest is 0.00005, small
    // enough to be closed without any time passing.
    for (auto const &r : std::vector<row>{
             {0.4f, 0.1, 0.f, 0.25f},       // a quarter of the remaining way
             {0.2f, 0.1, 0.f, 1.f},         // half the friction is not above the delta: a jump
             {0.f, 0.1, 0.f, 1.f},          // no friction
             {0.4f, 0.0, 0.f, 0.f},         // paused
             {0.4f, 0.0, 0.99995f, 1.f},    // paused, but within 0.0001
         }) {
        timer_set_delta_override(r.delta);
        TCabGauge gauge;
        gauge.Init(part("mainctrl"), nullptr, gauge_animation::rotate, 1.f, 0.f, r.friction, r.start);
        // The desired value is set directly, because PutValue would move the current value too and
        // leave nothing to travel.
        gauge.DesiredValue = 1.f;
        gauge.Update(true);
        EXPECT_FLOAT_EQ(gauge.GetValue(), r.expected) << r.friction << " at " << r.delta;
    }
}

TEST_F(cab_gauge, animation_turns_or_shifts_the_sub_model_by_the_scaled_value)
{
    auto rotating = loaded("mainctrl rot 0.5 0.25 0");
    rotating.PutValue(1.f);
    rotating.Update(true);
    // The offset is added after scaling and the sum counts full turns: 1 * 0.5 + 0.25 = 0.75, or
    // 270 degrees.
    EXPECT_FLOAT_EQ(part("mainctrl")->rotation_angle, (0.5f + 0.25f) * 360.f);
    EXPECT_EQ(part("mainctrl")->rotation_axis, glm::vec3(0.f, 1.f, 0.f));

    auto moving = loaded("scndctrl mov 0.1 0.05 0");
    moving.PutValue(2.f);
    moving.Update(true);
    // A shift uses the same sum as a length along z: 2 * 0.1 + 0.05 = 0.25.
    EXPECT_NEAR(part("scndctrl")->offset.z, 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(part("scndctrl")->offset.x, 0.f);

    // the wiper turns the sub-model, its first child and that child's first child
    auto *model = test_support::bare_model({"wiper"});
    // "arm" is attached after "spare" and still has to be the first child, so the order of this
    // list matters. "spare" and "tip" are there to show that a sibling and a fourth level stay
    // still.
    for (auto const &[parent, name] : std::vector<std::pair<char const *, char const *>>{
             {"wiper", "spare"}, {"wiper", "arm"}, {"arm", "blade"}, {"blade", "tip"}}) {
        auto *node = new TSubModel();
        node->name = name;
        model->AttachSubModel(parent, node);
    }
    TCabGauge wiper;
    wiper.Init(model->FindSubModel("wiper"), nullptr, gauge_animation::wiper, 0.25f, 0.f, 0.f, 0.f);
    wiper.PutValue(1.f);
    wiper.Update(true);
    for (auto const *name : {"wiper", "arm", "blade"}) {
        // Each of the three turns by the full 0.25 * 360 = 90 degrees against its own parent.
        EXPECT_FLOAT_EQ(model->FindSubModel(name)->rotation_angle, 90.f) << name;
    }
    EXPECT_FLOAT_EQ(model->FindSubModel("tip")->rotation_angle, 0.f);
    EXPECT_FLOAT_EQ(model->FindSubModel("spare")->rotation_angle, 0.f);
}

TEST_F(cab_gauge, interpolated_scale_reaches_the_end_scale_at_the_end_value)
{
    auto gauge = loaded("needle1 rotvar 0.1 0 0 10 0.05");
    struct row {
        float value;
        float angle;
    };
    // The scale runs from 0.1 at value 0 to 0.05 at value 10. At 5 it is 0.075, giving 5 * 0.075 *
    // 360 = 135 degrees; at 20 it stays at 0.05 and at -2 it stays at 0.1, so outside the range
    // the scale does not run on.
    for (auto const &r : std::vector<row>{{5.f, 135.f}, {20.f, 0.05f * 20.f * 360.f}, {-2.f, 0.1f * -2.f * 360.f}}) {
        gauge.PutValue(r.value);
        gauge.Update(true);
        EXPECT_NEAR(part("needle1")->rotation_angle, r.angle, 1e-3f) << r.value;
    }
    // a zero end value at value 0 is the start of the range, not 0/0
    auto zero = loaded("needle2 rotvar 0.1 0.5 0 0 0.05");
    // The value part is 0, which leaves the offset 0.5; a division of 0 by 0 would give a NaN,
    // which fails this comparison.
    EXPECT_FLOAT_EQ(zero.GetScaledValue(), 0.5f);
}

TEST_F(cab_gauge, digital_counters_turn_the_digit_children)
{
    auto gauge = loaded("counter dgt 1 0 0");
    // The counter's own sub-model does not move. The children named by a digit are marked as
    // animated, and the frame, whose name is not a digit, is left out.
    EXPECT_EQ(part("counter")->flags & submodel_flags::animated, 0u);
    EXPECT_NE(part("0")->flags & submodel_flags::animated, 0u);
    EXPECT_EQ(part("counter_frame")->flags & submodel_flags::animated, 0u);

    struct row {
        float value;
        std::vector<float> digits; // shown by children "0" to "5"
    };
    // The fraction is cut off, not rounded: 1234.7 shows 1234, with the units on child "0" and
    // zeros beyond the thousands. For -5 the sign follows the 5, and its code 45 less 48 for '0'
    // gives -3, so child "1" turns by 108 degrees.
    for (auto const &r : std::vector<row>{{1234.7f, {4, 3, 2, 1, 0, 0}},
                                          // the minus sign turns by its code's distance from '0'
                                          {-5.f, {5, -3, 0, 0, 0, 0}}}) {
        gauge.PutValue(r.value);
        gauge.Update(true);
        for (int digit = 0; digit < 6; ++digit) {
            EXPECT_FLOAT_EQ(part(std::to_string(digit))->rotation_angle, r.digits[digit] * -36.f)
                << r.value << " child " << digit;
        }
        EXPECT_FLOAT_EQ(part("counter_frame")->rotation_angle, 0.f);
    }
}

TEST_F(cab_gauge, the_on_state_switches_sub_models_and_plays_its_sounds_once)
{
    // without an on sub-model visibility is left alone
    auto plain = loaded("mainctrl rot 1 0 0");
    bool source = true;
    plain.AssignOnState(&source);
    // Hidden by hand while the source is on, so a gauge that touched visibility would show it
    // again.
    part("mainctrl")->visible = 0;
    plain.Update(true);
    EXPECT_EQ(part("mainctrl")->visible, 0);

    // with one but no source the first sub-model shows
    auto gauge = loaded("{ button2 rot 1 0 0 soundon: on.wav soundoff: off.wav }");
    // Hidden first, so that the update has to show it and the check cannot pass on the starting
    // state.
    part("button2_off")->visible = 0;
    gauge.Update(true);
    EXPECT_EQ(part("button2_off")->visible, 1);
    EXPECT_EQ(part("button2_on")->visible, 0);
    // The gauge was not on before, so there is no change to off and no sound for it.
    EXPECT_EQ(starts(gauge.SoundOff), 0);

    gauge.AssignOnState(&source);
    gauge.Update(true);
    // The second update finds the state unchanged, which is why the on sound has started once and
    // not twice.
    gauge.Update(true);
    EXPECT_EQ(starts(gauge.SoundOn), 1);
    EXPECT_EQ(part("button2_on")->visible, 1);
    EXPECT_EQ(part("button2_off")->visible, 0);

    // without power the on-state goes, whatever the source holds
    gauge.Update(false);
    gauge.Update(false);
    EXPECT_EQ(starts(gauge.SoundOff), 1);
    EXPECT_EQ(part("button2_on")->visible, 0);
    EXPECT_EQ(part("button2_off")->visible, 1);
}

TEST_F(cab_gauge, bound_sources_feed_the_value)
{
    bool flag = true;
    double pressure = 0.5;
    float speed = 12.25f;
    int notch = 3;
    TCabGauge gauge;
    gauge.UpdateFromSource(); // nothing bound
    EXPECT_FLOAT_EQ(gauge.GetDesiredValue(), 0.f);
    // Assigning a source replaces the one before it, whatever its type, so the same gauge takes
    // four in turn. The gauge keeps the address, not the value, and reads it in UpdateFromSource,
    // which is why the variables are declared before the gauge and outlive it.
    gauge.AssignBool(&flag);
    gauge.UpdateFromSource();
    EXPECT_FLOAT_EQ(gauge.GetDesiredValue(), 1.f);
    gauge.AssignDouble(&pressure);
    gauge.UpdateFromSource();
    EXPECT_FLOAT_EQ(gauge.GetDesiredValue(), 0.5f);
    gauge.AssignFloat(&speed);
    gauge.UpdateFromSource();
    EXPECT_FLOAT_EQ(gauge.GetDesiredValue(), 12.25f);
    gauge.AssignInt(&notch);
    gauge.UpdateFromSource();
    EXPECT_FLOAT_EQ(gauge.GetDesiredValue(), 3.f);
    // The kind belongs to the last source assigned, and it tells how the stored address is to be
    // read.
    EXPECT_EQ(gauge.SourceKind, 'i');
}

TEST_F(cab_gauge, clear_gives_a_fresh_gauge)
{
    // The entry and the calls after it move the checked fields away from their defaults, so a
    // field that Clear forgot would show. The value 0.5 is not whole, so it plays the increase
    // sound and leaves the play flags at 2.
    auto gauge = loaded("{ button2 rotvar 2 1 0.5 10 3 type: push sound1: one.wav soundinc: inc.wav }");
    gauge.UpdateValue(0.5f);
    bool source = true;
    gauge.AssignOnState(&source);
    // Any float address would do, since the source is not read in this test; the check is that
    // Clear drops it.
    gauge.AssignFloat(&gauge.Scale);
    gauge.Clear();
    EXPECT_EQ(gauge.SubModel, nullptr);
    EXPECT_EQ(gauge.SubModelOn, nullptr);
    EXPECT_EQ(gauge.Type(), 1);
    EXPECT_EQ(gauge.AnimationType, gauge_animation::none);
    EXPECT_FLOAT_EQ(gauge.Scale, 1.f);
    EXPECT_FLOAT_EQ(gauge.EndScale, -1.f);
    EXPECT_FLOAT_EQ(gauge.GetDesiredValue(), 0.f);
    EXPECT_FALSE(gauge.Interpolate);
    EXPECT_EQ(gauge.PlayFlags, 0);
    EXPECT_EQ(gauge.Source, nullptr);
    EXPECT_EQ(gauge.OnStateSource, nullptr);
    EXPECT_TRUE(gauge.NumberedSounds.empty());
    EXPECT_TRUE(gauge.SoundInc.empty());
    EXPECT_EQ(gauge.SoundInc.owner, nullptr);
}

} // namespace
