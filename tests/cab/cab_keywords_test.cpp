// The cab definition's control, gauge and lamp keywords: which gauge or lamp an entry fills and what it shows.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/parser.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

// Reads entries as the definition reader does: controls first, then lamps. Returns the first token
// that neither took, empty when all were taken.
std::string read_entries(TDriverCab &cab, std::string const &text, int cab_number = 1) {
    // Everything runs through this one parser: a reader that takes a keyword also takes its
    // arguments from it, so the next word the loop sees is the next keyword. A reader that left
    // arguments behind would show up as a returned token.
    cParser parser(text, cParser::source_kind::text);
    parser.set_auto_clear(true);
    // An empty word means the text has run out, so empty text gives an empty result too, the same
    // as full success.
    for (std::string token = parser.take_string(); !token.empty(); token = parser.take_string()) {
        // The short circuit keeps the order: ReadIndicator sees a token only after ReadControl has
        // refused it, so a refusing ReadControl must leave the arguments in the parser for it.
        if (!cab.ReadControl(parser, token, cab_number) && !cab.ReadIndicator(parser, token, cab_number)) {
            return token;
        }
    }
    return {};
}

// The keywords of the keyword list by table.
struct keyword_list {
    // e_members: the members that table E loads; special: table E's extra gauges
    std::vector<std::string> a, b, c, d, e_members, special, lamps, bound_lamps;

    // Files a keyword under its table letter. An empty keyword is skipped, and a letter outside a
    // to e is dropped without any error, so the sizes asserted in the first test are what would
    // reveal a misfiled row.
    void add(char table, std::string const &keyword) {
        if (keyword.empty()) {
            return;
        }
        switch (table) {
        case 'a': a.push_back(keyword); break;
        case 'b': b.push_back(keyword); break;
        case 'c': c.push_back(keyword); break;
        case 'd': d.push_back(keyword); break;
        case 'e': e_members.push_back(keyword); break;
        default: break;
        }
    }
};

// Builds the lists by including cab_members.def with macros that turn its rows into pushes onto
// the local list. A row added there is therefore read by the first test without an edit here,
// except for the sizes that test asserts.
keyword_list listed_keywords() {
    keyword_list list;
    // Joins the parts of a numbered keyword; for example prefix "x", number 3 and suffix ":" give
    // "x3:".
    auto const numbered = [](char const *prefix, int number, char const *suffix) {
        return prefix + std::to_string(number) + suffix;
    };
// The # operator turns the table argument into text and [0] takes its first character, so a row
// marked c arrives as 'c'. The letters must be lower case to match the switch in add.
#define ZQ_CAB_GAUGE(member, keyword, table) list.add(#table[0], keyword);
// Numbers run upwards from first, so count 3 with first 1 lists the keywords numbered 1, 2 and 3.
#define ZQ_CAB_GAUGE_ARRAY(member, count, first, prefix, suffix, table) \
    for (int i = 0; i < count; ++i) {                                     \
        list.add(#table[0], numbered(prefix, first + i, suffix));         \
    }
// Rows of tables c and d go to their own lists and those of any other table to special, because
// the first test reads the two groups with different arguments. Both branches are void, which the
// conditional operator needs here.
#define ZQ_CAB_BOUND_GAUGE(keyword, table, factor, source) \
    #table[0] == 'c' || #table[0] == 'd' ? list.add(#table[0], keyword) : list.special.push_back(keyword);
#define ZQ_CAB_LAMP(member, keyword) list.lamps.push_back(keyword);
#define ZQ_CAB_LAMP_ARRAY(member, count, first, prefix, suffix) \
    for (int i = 0; i < count; ++i) {                             \
        list.lamps.push_back(numbered(prefix, first + i, suffix)); \
    }
// Bound lamps are kept apart from the member lamps because they are expected to add a button to
// the occupied end, while the member lamps add none.
#define ZQ_CAB_BOUND_LAMP(keyword, source) list.bound_lamps.push_back(keyword);
#include "cab/cab_members.def"
    return list;
}

using cab_keywords = cab_test::cab_fixture;
using cab_lamps = cab_test::cab_fixture;

TEST_F(cab_keywords, every_listed_keyword_is_taken_and_only_controls_enter_the_name_index)
{
    auto const list = listed_keywords();
    // Fixed sizes keep the loops below honest: a row that vanished or changed its table would
    // otherwise just be read less, or elsewhere, and still pass. A deliberate change to the
    // keyword list has to be followed here.
    ASSERT_EQ(list.a.size(), 153u);
    ASSERT_EQ(list.b.size(), 23u);
    ASSERT_EQ(list.c.size(), 12u);
    ASSERT_EQ(list.d.size(), 2u);
    ASSERT_EQ(list.lamps.size(), 96u);
    ASSERT_EQ(list.bound_lamps.size(), 8u);

    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    // Set before any entry is read, since "heatingvoltage:" leaves its arguments unread unless the
    // source is a generator, and they would then come back as an untaken token.
    loco->Physics->HeatingPowerSource.SourceType = power_source_kind::generator;
    auto cab = bound_cab(loco);
    TSubModel const *switch1 = submodel(cab_model(), "switch1");
    // All these entries point at the same submodel, so ControlNameOf has to give the keyword read
    // last. Each pass thus also shows that a later entry replaces the name an earlier one left on
    // switch1.
    for (auto const *table : {&list.a, &list.b, &list.c, &list.d}) {
        for (auto const &keyword : *table) {
            EXPECT_EQ(read_entries(*cab, keyword + " switch1 rot 1 0 0"), "") << keyword;
            EXPECT_TRUE(cab->HasControl(keyword)) << keyword;
            EXPECT_EQ(cab->ControlNameOf(switch1), keyword);
        }
    }
    for (auto const *table : {&list.e_members, &list.special}) {
        for (auto const &keyword : *table) {
            // These two keywords expect two numbers ahead of the submodel name; the others expect
            // the name at once.
            bool const numbered = keyword == "eimscreen:" || keyword == "brakes:";
            EXPECT_EQ(read_entries(*cab, keyword + (numbered ? " 1 2" : "") + " needle1 rot 1 0 0"), "") << keyword;
            // In these two lists "shuntmodepower:" alone enters the name index; the others fill
            // gauges without becoming a control that can be looked up.
            EXPECT_EQ(cab->HasControl(keyword), keyword == "shuntmodepower:") << keyword;
        }
    }
    // Every entry of the two lists was placed on needle1, but only an indexed keyword can name it,
    // so the entries read after "shuntmodepower:" leave its name standing.
    EXPECT_EQ(cab->ControlNameOf(submodel(cab_model(), "needle1")), "shuntmodepower:");
    // The first loops used switch1 throughout, so needle1 can have reached this member only
    // through the e_members list.
    EXPECT_EQ(cab->ignitionkey.SubModel, submodel(cab_model(), "needle1"));
    // every entry of tables C and D and each special one went to the occupied end
    EXPECT_EQ(cab->ends[1].gauges.size(), list.c.size() + list.d.size() + list.special.size());
    EXPECT_TRUE(cab->ends[0].gauges.empty());

    for (auto const &keyword : list.lamps) {
        EXPECT_EQ(read_entries(*cab, keyword + " lamp1"), "") << keyword;
    }
    for (auto const &keyword : list.bound_lamps) {
        EXPECT_EQ(read_entries(*cab, keyword + " lamp2"), "") << keyword;
    }
    // The member lamps read just before add no buttons, which leaves the eight bound ones.
    EXPECT_EQ(cab->ends[1].buttons.size(), list.bound_lamps.size());
    EXPECT_FALSE(cab->HasControl("i-battery:")); // lamps are no controls
    EXPECT_EQ(read_entries(*cab, "unknown_sw: switch1 rot 1 0 0"), "unknown_sw:");
}

TEST_F(cab_keywords, members_fill_their_gauge_once_and_extra_entries_add_gauges)
{
    auto cab = bound_cab(vehicle("loco", "cabloco", 500.0, "1"));
    // The second entry replaces the first completely: the submodel changes from switch1 to
    // mainctrl and the scale from 1 to 2.
    EXPECT_EQ(read_entries(*cab, "mainctrl: switch1 rot 1 0 0 mainctrl: mainctrl rot 2 0 0"), "");
    EXPECT_EQ(cab->mainctrl.SubModel, submodel(cab_model(), "mainctrl"));
    EXPECT_FLOAT_EQ(cab->mainctrl.Scale, 2.f);
    EXPECT_TRUE(cab->ends[1].gauges.empty());

    // The value is set before the entries are read and reaches the gauges only through
    // UpdateFromSource further down, which shows that both of them read this field.
    cab->shown_speed = 42.f;
    // The sound has to exist before the entries are read, so that the first tachometer can place
    // it.
    cab->tacho_clock_sound.emplace(sound_placement::internal, 7.5f);
    EXPECT_EQ(read_entries(*cab, "tachometer: tachometer rot 1 0 0 tachometer: tachometer2 rot 1 0 0"), "");
    ASSERT_EQ(cab->ends[1].gauges.size(), 2u);
    // the tachograph ticks at the first meter; the second finds it placed
    ASSERT_NE(cab->ends[1].gauges[0].Position(), cab->ends[1].gauges[1].Position());
    EXPECT_EQ(cab->tacho_clock_sound->get_offset(), cab->ends[1].gauges[0].Position());
    for (auto &gauge : cab->ends[1].gauges) {
        gauge.UpdateFromSource();
        EXPECT_FLOAT_EQ(gauge.GetDesiredValue(), 42.f);
    }
    EXPECT_EQ(cab->ends[1].gauges[1].SubModel, submodel(cab_model(), "tachometer2"));
    EXPECT_FALSE(cab->HasControl("tachometer:"));
}

TEST_F(cab_keywords, bound_gauges_read_their_value_with_its_factor)
{
    // The head car and the motor car have separate movers, so comparing addresses shows which of
    // the two an entry was bound to.
    auto const unit = two_car_unit();
    auto cab = bound_cab(unit.head);
    TVehiclePhysics &head = *unit.head->Physics;
    TVehiclePhysics &motor = *unit.motor->Physics;
    // One entry with the gauge it should make: the address it reads from, the kind letter stored
    // with it and the final scale. A null source goes with kind 0 and means that the gauge is
    // still added but bound to nothing.
    struct row {
        char const *entry;
        void const *source;
        char kind;
        float scale;
    };
    // The scale is the entry's own number times the keyword's factor: "pipepress:" with rot 2
    // gives 2 * 0.1 = 0.2. Numbers outside the range of "brakes:" land on the nearest element, so
    // 25 7 reads row 19, value 3, and 0 -1 reads row 0, value 0. "eimscreen:" does not do that: 8
    // 9 is bound, while 9 0 and 0 -1 get no source.
    row const rows[] = {
        {"pipepress: needle1 rot 2 0.5 0", &head.BrakePipePressure, 'd', 0.2f},
        {"brakepress: needle1 rot 1 0 0", &head.BrakeCylinderPressure, 'd', 0.1f},
        {"cntrlpress: needle1 rot 1 0 0", &motor.PantographPressure, 'd', 0.1f}, // the unit mover's
        {"oilpress: needle1 rot 1 0 0", &motor.OilPressure, 'd', 1.f},          // the controlling mover's
        {"hvcurrent2: needle1 rot 1 0 0", &cab->meter_currents[2], 'f', 1.f},
        {"hvoltage: needle1 rot 1 0 0", &cab->line_voltage, 'f', 1.f},
        {"brakes: 25 7 needle1 rot 1 0 0", &cab->train_table[19].values[3], 'f', 0.1f},
        {"brakes: 0 -1 needle1 rot 1 0 0", &cab->train_table[0].values[0], 'f', 0.1f},
        {"eimscreen: 8 9 needle1 rot 1 0 0", &cab->induction_motor_table[8][9], 'f', 1.f},
        {"eimscreen: 9 0 needle1 rot 1 0 0", nullptr, 0, 1.f},
        {"eimscreen: 0 -1 needle1 rot 1 0 0", nullptr, 0, 1.f},
        {"doormode_sw: switch1 rot 1 0 0", &head.DoorMode, 'b', 1.f},
        {"coolingfans_sw: switch1 rot 1 0 0", &motor.CoolingFansSwitch, 'b', 1.f},
        {"pantrearoff_sw: switch1 rot 1 0 0", &motor.Pantographs[1].LowerRequest, 'b', 1.f},
        {"manualbrake: switch1 rot 1 0 0", &head.HandBrakePos, 'i', 1.f},
    };
    for (auto const &r : rows) {
        // Each entry adds to the same end, so the list is emptied first to make front() the gauge
        // of this row.
        cab->ends[1].gauges.clear();
        EXPECT_EQ(read_entries(*cab, r.entry), "") << r.entry;
        ASSERT_EQ(cab->ends[1].gauges.size(), 1u) << r.entry;
        auto const &gauge = cab->ends[1].gauges.front();
        EXPECT_EQ(gauge.Source, r.source) << r.entry;
        EXPECT_EQ(gauge.SourceKind, r.kind) << r.entry;
        EXPECT_FLOAT_EQ(gauge.Scale, r.scale) << r.entry;
    }
    EXPECT_FLOAT_EQ(cab->ends[1].gauges.front().Offset, 0.f); // the factor leaves the offset alone
}

TEST_F(cab_keywords, end_flags_and_lit_controls_follow_the_occupied_end)
{
    auto cab = bound_cab(vehicle("loco", "cabloco", 500.0, "2"));
    // The cab number has to match the occupied end, here 2, for the entries to land in ends[2].
    EXPECT_EQ(read_entries(*cab, "cablight_sw: cablight_sw rot 1 0 0 doorleftpermit_sw: switch2 rot 1 0 0", 2), "");
    // Only "cablight_sw:" adds a gauge; "doorleftpermit_sw:" fills its member instead.
    ASSERT_EQ(cab->ends[2].gauges.size(), 1u);
    EXPECT_EQ(cab->ends[2].gauges.front().Source, &cab->ends[2].light_on);
    // The door permit drives the lit state of the switch and not its position, so OnStateSource is
    // set while Source stays null.
    EXPECT_EQ(cab->doorleftpermit_sw.OnStateSource, &cab->door_permit_left);
    EXPECT_EQ(cab->doorleftpermit_sw.Source, nullptr);
    EXPECT_TRUE(cab->HasControl("cablight_sw:"));
}

TEST_F(cab_keywords, heating_voltage_is_read_only_from_a_generator)
{
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = bound_cab(loco);
    // nothing is read: the gauge's arguments come back as keywords
    EXPECT_EQ(read_entries(*cab, "heatingvoltage: mainctrl: mainctrl rot 1 0 0"), "");
    EXPECT_TRUE(cab->ends[1].gauges.empty());
    EXPECT_EQ(cab->mainctrl.SubModel, submodel(cab_model(), "mainctrl"));
    // Here the word left over is no keyword, so both readers refuse it and it comes back as the
    // first untaken token.
    EXPECT_EQ(read_entries(*cab, "heatingvoltage: needle1 rot 1 0 0"), "needle1");

    // The source type is looked at when the entry is read, so changing it after the cab was bound
    // still takes effect.
    loco->Physics->HeatingPowerSource.SourceType = power_source_kind::generator;
    EXPECT_EQ(read_entries(*cab, "heatingvoltage: needle1 rot 1 0 0"), "");
    ASSERT_EQ(cab->ends[1].gauges.size(), 1u);
    EXPECT_EQ(cab->ends[1].gauges.front().Source, &loco->Physics->HeatingVoltage);
}

TEST_F(cab_keywords, an_analog_clock_sets_up_the_hands_of_the_cab_model)
{
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = bound_cab(loco);
    // the clock takes one word; what follows is the next entry
    EXPECT_EQ(read_entries(*cab, "clock: digital mainctrl: mainctrl rot 1 0 0"), "");
    EXPECT_EQ(cab->clock_minutes.SubModel, nullptr);
    EXPECT_EQ(cab->mainctrl.SubModel, submodel(cab_model(), "mainctrl"));

    // Without a cab model there is nowhere to look for the hands; the entry is still taken whole
    // and the gauges stay empty.
    loco->CabModel = nullptr;
    EXPECT_EQ(read_entries(*cab, "clock: analog"), "");
    EXPECT_EQ(cab->clock_minutes.SubModel, nullptr);

    loco->CabModel = cab_model();
    EXPECT_EQ(read_entries(*cab, "clock: analog"), "");
    // The scales make a full round come to 1: 60 seconds or minutes times 1/60, and 12 hours times
    // 1/12.
    struct hand {
        TCabGauge const &gauge;
        char const *name;
        float scale;
    };
    for (auto const &h : {hand{cab->clock_seconds, "ClockShand", 1.f / 60.f}, hand{cab->clock_minutes, "ClockMhand", 1.f / 60.f},
             hand{cab->clock_hours, "ClockHhand", 1.f / 12.f}}) {
        EXPECT_EQ(h.gauge.SubModel, submodel(cab_model(), h.name)) << h.name;
        EXPECT_EQ(h.gauge.AnimationType, gauge_animation::rotate) << h.name;
        EXPECT_FLOAT_EQ(h.gauge.Scale, h.scale) << h.name;
        EXPECT_FLOAT_EQ(h.gauge.Friction, 0.f) << h.name;
    }
    // The hands are members of the cab, so an analog clock adds no gauge to the end and no name to
    // the control index.
    EXPECT_TRUE(cab->ends[1].gauges.empty());
    EXPECT_FALSE(cab->HasControl("clock:"));
}

TEST_F(cab_lamps, members_bound_lamps_and_the_instrument_light)
{
    auto *loco = vehicle("loco", "cabloco", 500.0, "2");
    auto cab = bound_cab(loco);
    // A lamp entry names the stem of its submodels, and the lit one is found by adding "_on":
    // "slippery" leads to slippery_on.
    EXPECT_EQ(read_entries(*cab, "i-slippery: slippery i-cablight: cablight", 2), "");
    EXPECT_EQ(cab->i_slippery.SubmodelOn, submodel(cab_model(), "slippery_on"));
    EXPECT_TRUE(cab->ends[1].buttons.empty());
    ASSERT_EQ(cab->ends[2].buttons.size(), 1u);
    auto &cablight = cab->ends[2].buttons.front();
    EXPECT_EQ(cablight.Source, &cab->ends[2].light_on);
    // Light at end 1 must not reach a lamp bound to end 2. Update has to run after each change,
    // because that is when the lamp takes over its source's value.
    cab->ends[1].light_on = true;
    cablight.Update(true);
    EXPECT_FALSE(cablight.GetValue());
    cab->ends[2].light_on = true;
    cablight.Update(true);
    EXPECT_TRUE(cablight.GetValue());

    EXPECT_EQ(read_entries(*cab, "i-battery: battery", 2), "");
    // The cab light was added first, so the battery lamp is the last button.
    EXPECT_EQ(cab->ends[2].buttons.back().Source, &loco->Physics->Battery);

    char const *const kinds[] = {"i-instrumentlight:", "i-instrumentlight_m:", "i-instrumentlight_c:",
        "i-instrumentlight_a:", "i-instrumentlight_l:"};
    // The five keywords share one lamp and differ only in the kind they set, which is their index
    // in the array. Counting down ends with the plain keyword, so kind 0 has to overwrite 1 and
    // cannot pass just by being a starting value.
    for (int kind = 4; kind >= 0; --kind) {
        EXPECT_EQ(read_entries(*cab, std::string(kinds[kind]) + " lamp3"), "");
        EXPECT_EQ(cab->instrument_light_kind, kind) << kinds[kind];
        EXPECT_EQ(cab->i_instrumentlight.SubmodelOn, submodel(cab_model(), "lamp3_on"));
    }
}

TEST_F(cab_lamps, an_unknown_lamp_is_left_for_the_caller)
{
    auto cab = bound_cab(vehicle("loco", "cabloco", 500.0, "1"));
    // The text holds what would follow the keyword, which is passed by hand, so the words still in
    // the parser show whether a refusing reader consumed any.
    cParser parser("lamp1 i-radio: radio", cParser::source_kind::text);
    parser.set_auto_clear(true);
    EXPECT_FALSE(cab->ReadIndicator(parser, "i-unknown:", 1));
    EXPECT_FALSE(cab->ReadControl(parser, "i-unknown:", 1));
    EXPECT_EQ(parser.take_string(), "lamp1");
    // The radio entry behind the refused keyword must not have been read either, so its lamp is
    // still without a submodel.
    EXPECT_EQ(cab->i_radio.SubmodelOn, nullptr);
}

} // namespace
