// TCabButton on the fixture vehicle's models: lamp entries, the model search, state, sounds and console bits.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/parser.h"
#include "core/settings.h"
#include "input/pokeys.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "tests/cab/cab_fixture.h"
#include "tests/support/tiny_wav.h"
#include "vehicle/cab_button.h"
#include "vehicle/dynamic_object.h"

namespace {

// Gives each test one vehicle with a cab model, two sound files and cleared console bits. Most
// tests get their button from loaded(), then drive it with Turn() or Update() and read back the
// visibility of the sub-models, the start counts of the sounds and the console bits.
class cab_button : public cab_test::cab_fixture {
protected:
    cab_button()
    {
        loco = vehicle("loco");
        loco->CabModel = cab_model();
        global_settings().camera.position = loco->Position;
        // These names are the ones the soundinc: and sounddec: entries use, so both files must
        // exist before loaded() parses such an entry.
        test_support::write_tiny_wav(scratch.path() / "sounds" / "on.wav");
        test_support::write_tiny_wav(scratch.path() / "sounds" / "off.wav");
        PoKeys::BitsReset(~0u);
    }
    // The console bits are reached through static calls and outlive the fixture, so a bit left set
    // here would show up in the next test.
    ~cab_button() override { PoKeys::BitsReset(~0u); }

    // Parses the entry as text instead of a file name, with loco as the vehicle whose models are
    // searched and which owns the sounds. The sub-models found stay part of those models, so two
    // buttons loaded from one name share them.
    TCabButton loaded(std::string const &entry)
    {
        TCabButton button;
        cParser parser(entry, cParser::source_kind::text);
        button.Load(parser, loco);
        return button;
    }
    TSubModel *part(std::string const &name) { return submodel(loco->CabModel, name); }
    // Counts starts, which tells a sound started twice from one that is still playing.
    static int starts(sound_source const &sound) { return sound.main_part().play_count; }

    TDynamicObject *loco = nullptr;
};

TEST_F(cab_button, load_reads_both_forms_and_places_the_sounds)
{
    auto line = loaded("Battery");
    EXPECT_EQ(line.SubmodelOn, part("battery_on"));
    EXPECT_EQ(line.SubmodelOff, part("battery_off"));

    // The colour: key has no value here. The parser must pass over that word alone: taking the
    // next one as its value would swallow sounddec: and leave SoundOff empty.
    auto block = loaded("{ Battery soundinc: on.wav, colour: sounddec: off.wav }");
    EXPECT_EQ(block.SubmodelOn, part("battery_on"));
    EXPECT_FALSE(block.SoundOn.empty());
    EXPECT_FALSE(block.SoundOff.empty());
    EXPECT_EQ(block.SoundOn.owner, loco);
    auto const centre = part("battery_on")->GeometryCentre(std::numeric_limits<float>::max());
    EXPECT_EQ(block.Position(), centre);
    EXPECT_EQ(block.SoundOn.get_offset(), centre);
    EXPECT_EQ(block.SoundOff.get_offset(), centre);
    EXPECT_EQ(TCabButton{}.Position(), glm::vec3(0.f));
}

TEST_F(cab_button, the_cab_model_then_the_interior_then_the_main_model_are_searched)
{
    struct row {
        char const *entry;
        TModel3d *model; // where the sub-models are found; null: nowhere
        // The name as the log prints it: a bare word comes out in lower case, a name inside braces
        // keeps its case.
        char const *shown;
    };
    for (auto const &r : std::vector<row>{{"battery", loco->CabModel, "battery"},
                                          {"interior_lamp", loco->InteriorModel, "interior_lamp"},
                                          {"body_lamp", loco->Model, "body_lamp"},
                                          {"Nothing", nullptr, "nothing"},
                                          {"{ Nothing }", nullptr, "Nothing"}}) {
        // Both rows without a model look for nearly the same message, so each row counts from an
        // empty log.
        log.clear();
        auto button = loaded(r.entry);
        auto const message = std::string("Bad model: failed to locate sub-model \"") + r.shown +
                             "\" in 3d model(s) of \"loco\"";
        if (r.model != nullptr) {
            EXPECT_EQ(button.SubmodelOn, r.model->FindSubModel(std::string(r.shown) + "_on")) << r.entry;
            EXPECT_EQ(log.count(message), 0u) << r.entry;
        } else {
            EXPECT_FALSE(button.HasParts()) << r.entry;
            // One message stands for the whole search, not one for each model that lacks the part.
            EXPECT_EQ(log.count(message), 1u) << r.entry;
        }
    }
}

TEST_F(cab_button, one_half_is_enough)
{
    TCabButton button;
    // A null model makes Init() return false, and the same button can be initialised again
    // afterwards.
    EXPECT_FALSE(button.Init("lampoff", nullptr, false));
    ASSERT_TRUE(button.Init("lampoff", loco->CabModel, false));
    EXPECT_EQ(button.SubmodelOn, nullptr);
    EXPECT_EQ(part("lampoff_off")->visible, 1);
    // With no "on" half to show, the lit state is seen only by the "off" half disappearing.
    button.Turn(true);
    EXPECT_EQ(part("lampoff_off")->visible, 0);
}

TEST_F(cab_button, turn_changes_sound_and_show_the_state)
{
    auto button = loaded("{ battery soundinc: on.wav sounddec: off.wav }");
    button.Turn(false); // already off
    EXPECT_EQ(starts(button.SoundOff), 0);
    EXPECT_EQ(part("battery_off")->visible, 1);

    button.Turn(true);
    // The state is already on, so this second call must not start the sound again.
    button.Turn(true);
    EXPECT_TRUE(button.GetValue());
    EXPECT_EQ(starts(button.SoundOn), 1);
    EXPECT_EQ(button.SoundOn.play_flags(), 0);
    EXPECT_EQ(part("battery_on")->visible, 1);
    EXPECT_EQ(part("battery_off")->visible, 0);

    // without a source, a power cut turns it off for good
    button.Update(false);
    button.Update(true);
    EXPECT_FALSE(button.GetValue());
    // The one start comes from the power cut; the Turn(false) at the top changed nothing and added
    // none.
    EXPECT_EQ(starts(button.SoundOff), 1);
}

TEST_F(cab_button, a_bound_button_follows_its_source_while_powered)
{
    auto button = loaded("{ battery soundinc: on.wav sounddec: off.wav }");
    bool source = false;
    // The button keeps the address: later writes to source are seen without another call, so
    // source must live as long as the button is updated.
    button.AssignBool(&source);
    button.Update(true);
    EXPECT_EQ(starts(button.SoundOn) + starts(button.SoundOff), 0);

    source = true;
    button.Update(true);
    button.Update(true);
    EXPECT_EQ(starts(button.SoundOn), 1);
    EXPECT_EQ(part("battery_on")->visible, 1);
    EXPECT_EQ(part("battery_off")->visible, 0);

    // The source is still true here, so lack of power overrides it. The second update finds the
    // lamp already off and starts no further sound.
    button.Update(false);
    button.Update(false);
    EXPECT_EQ(starts(button.SoundOff), 1);
    EXPECT_EQ(part("battery_on")->visible, 0);
    EXPECT_EQ(part("battery_off")->visible, 1);

    button.Update(true); // back with its source
    EXPECT_TRUE(button.GetValue());
}

TEST_F(cab_button, pins_choose_the_console_bit_which_every_update_restores)
{
    TCabButton button;
    // Pin numbers wrap at 32: 35 - 32 = 3, so pins 35 and 3 give the same mask, 8. A negative pin
    // gives an empty mask.
    button.Rebuild(35);
    EXPECT_EQ(button.OutputBits, 1u << 3);
    button.Rebuild(3);
    EXPECT_EQ(button.OutputBits, 1u << 3);
    button.Rebuild(-1);
    EXPECT_EQ(button.OutputBits, 0u);

    // rebuilding clears the new bit and forgets the old parts and sounds
    auto lamp = loaded("{ battery soundinc: on.wav }");
    PoKeys::BitsSet(1u << 5);
    lamp.Rebuild(5);
    EXPECT_EQ(PoKeys::Bits(), 0u);
    EXPECT_FALSE(lamp.HasParts());
    EXPECT_TRUE(lamp.SoundOn.empty());

    // The button has no parts left after Rebuild(), yet its state still drives the console bit.
    lamp.Turn(true);
    EXPECT_EQ(PoKeys::Bits(), 1u << 5);
    PoKeys::BitsReset(1u << 5); // cleared by something else
    // The state has not changed since Turn(true), so the bit returns only because Update() writes
    // it each time and not just on a change.
    lamp.Update(true);
    EXPECT_EQ(PoKeys::Bits(), 1u << 5);
    lamp.Update(false);
    EXPECT_EQ(PoKeys::Bits(), 0u);

    TCabButton silent;
    silent.Rebuild(-1);
    silent.Turn(true);
    EXPECT_EQ(PoKeys::Bits(), 0u);
}

TEST_F(cab_button, set_gain_reaches_both_sounds)
{
    auto button = loaded("{ battery soundinc: on.wav sounddec: off.wav }");
    button.SetGain(0.25f);
    EXPECT_FLOAT_EQ(button.SoundOn.get_gain(), 0.25f);
    EXPECT_FLOAT_EQ(button.SoundOff.get_gain(), 0.25f);
}

} // namespace
