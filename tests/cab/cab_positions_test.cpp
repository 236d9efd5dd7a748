// The cab's reset before a definition (cleared gauges, lamps on their console pins) and the switch positions it starts with.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/parser.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

// The keyword is taken off the parser first, because ReadControl gets it separately and reads on
// from what follows it. A failed assert leaves just this helper, and the calling test goes on.
void read_control(TDriverCab &cab, std::string const &entry) {
    cParser parser(entry, cParser::source_kind::text);
    parser.set_auto_clear(true);
    std::string const keyword = parser.take_string();
    ASSERT_TRUE(cab.ReadControl(parser, keyword, 1)) << entry;
}

using cab_reset = cab_test::cab_fixture;
using cab_positions = cab_test::cab_fixture;

// The pins depend on the vehicle's type flags, so the type is set before each reset and the lamp
// is read straight after it.
TEST_F(cab_reset, lamps_get_their_fixed_console_pins)
{
    struct row {
        int train_flags;
        // A pointer to member lets one loop reach lamps that are separate fields of the cab.
        TCabButton TDriverCab::*lamp;
        // A mask, not a pin number: 1u << 7 is pin 7, and 0 means that the lamp drives no pin.
        std::uint32_t bits;
    };
    // Pin 7 shows the converter overload lamp, except with the ezt flag, where the converter-off
    // lamp takes it over. With et22 the high current lamp loses pin 10, while pin 7 stays as it is
    // without flags.
    row const rows[] = {
        {0, &TDriverCab::i_security_cabsignal, 1u << 0},
        {0, &TDriverCab::i_mainbreaker, 1u << 3},
        {0, &TDriverCab::i_slippery, 1u << 6},
        {0, &TDriverCab::i_conv_ovld, 1u << 7},
        {0, &TDriverCab::i_converteroff, 0},
        {0, &TDriverCab::i_highcurrent, 1u << 10},
        {0, &TDriverCab::i_trainheating, 1u << 11},
        {0, &TDriverCab::hardware_lamp1, 1u << 12},
        {0, &TDriverCab::hardware_lamp2, 1u << 13},
        {0, &TDriverCab::hardware_lamp3, 0},
        {0, &TDriverCab::i_radio, 0},
        {train_type::ezt, &TDriverCab::i_conv_ovld, 0},
        {train_type::ezt, &TDriverCab::i_converteroff, 1u << 7},
        {train_type::ezt, &TDriverCab::i_highcurrent, 1u << 10},
        {train_type::et22, &TDriverCab::i_highcurrent, 0},
        {train_type::et22, &TDriverCab::i_conv_ovld, 1u << 7},
    };
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = bound_cab(loco);
    for (auto const &r : rows) {
        loco->Physics->Type = r.train_flags;
        ((*cab).*r.lamp).OutputBits = 0xffffffffu;
        // The mask was filled with ones just before, so an expected 0 proves that the reset wrote
        // it and did not merely find it empty.
        cab->ResetControls();
        EXPECT_EQ(((*cab).*r.lamp).OutputBits, r.bits) << "flags " << r.train_flags << " bits " << r.bits;
    }
    EXPECT_EQ(cab->i_instrumentlight.OutputBits, 0u);
    EXPECT_EQ(cab->i_universal[3].OutputBits, 0u);
}

// The members are given something to lose first: three gauges are read from real entries and one
// lamp is lit. On a new cab the same checks would prove nothing.
TEST_F(cab_reset, every_member_is_cleared)
{
    auto cab = bound_cab(vehicle("loco", "cabloco", 500.0, "1"));
    read_control(*cab, "mainctrl: mainctrl rot 2 0 0");
    read_control(*cab, "universal1: universal1 rot 1 0 0");
    read_control(*cab, "ignitionkey: dirkey rot 1 0 0");
    cab->i_slippery.State = true;
    cab->ResetControls();
    EXPECT_EQ(cab->mainctrl.SubModel, nullptr);
    EXPECT_FLOAT_EQ(cab->mainctrl.Scale, 1.f);
    EXPECT_EQ(cab->universal[1].SubModel, nullptr);
    EXPECT_EQ(cab->ignitionkey.SubModel, nullptr);
    EXPECT_FALSE(cab->i_slippery.State);
}

TEST_F(cab_positions, switches_start_where_the_vehicle_stands)
{
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = bound_cab(loco);
    TVehiclePhysics &physics = *loco->Physics;
    struct row {
        int type;
        bool battery;
        float expected;
    };
    // A spring-return switch rests at 0.5 whatever the battery does, while a plain one shows it: 1
    // for on, 0 for off.
    for (auto const &r : {row{2, true, 0.5f}, row{2, false, 0.5f}, row{1, true, 1.f}, row{1, false, 0.f}}) {
        cab->battery_sw.InteractionType = r.type;
        physics.Battery = r.battery;
        cab->InitialiseControlPositions(1);
        EXPECT_FLOAT_EQ(cab->battery_sw.GetValue(), r.expected) << r.type << " " << r.battery;
        // The desired value must match too, otherwise the switch would start to move away from its
        // position with the next updates.
        EXPECT_FLOAT_EQ(cab->battery_sw.GetDesiredValue(), r.expected);
    }

    // head lights of the occupied end: the front for cab 1, the rear for cab 2
    physics.EndLights = {0x01 | 0x20, 0x04};
    // The front record holds 0x01 and 0x20, which show as the left light and the right end switch.
    // The 0x04 for the upper light belongs to the rear record, so it stays at 0 here.
    cab->InitialiseControlPositions(1);
    EXPECT_FLOAT_EQ(cab->leftlight_sw.GetValue(), 1.f);
    EXPECT_FLOAT_EQ(cab->rightend_sw.GetValue(), 1.f);
    EXPECT_FLOAT_EQ(cab->upperlight_sw.GetValue(), 0.f);
    // The rear end is given as -1 here and as 2 further down. Now the rear record counts: the
    // upper light goes to 1 and the left one, set by the earlier call, must be put back to 0.
    cab->InitialiseControlPositions(-1);
    EXPECT_FLOAT_EQ(cab->leftlight_sw.GetValue(), 0.f);
    EXPECT_FLOAT_EQ(cab->upperlight_sw.GetValue(), 1.f);

    // door sides as the driver sees them: record 1 lies on the left of cab 1
    physics.Doors[0].Permit = false;
    physics.Doors[1].Permit = true;
    // The door records stay the same for both calls. Permission on record 1 shows on the left from
    // cab 1 and on the right from cab 2, because the driver there faces the other way.
    cab->InitialiseControlPositions(1);
    EXPECT_FLOAT_EQ(cab->doorleftpermit_sw.GetValue(), 1.f);
    EXPECT_FLOAT_EQ(cab->doorrightpermit_sw.GetValue(), 0.f);
    cab->InitialiseControlPositions(2);
    EXPECT_FLOAT_EQ(cab->doorleftpermit_sw.GetValue(), 0.f);
    EXPECT_FLOAT_EQ(cab->doorrightpermit_sw.GetValue(), 1.f);

    physics.BrakeDelayMode = 4 | 2;
    physics.BrakeOpMode = 8;
    cab->InitialiseControlPositions(1);
    EXPECT_FLOAT_EQ(cab->brakeprofile_sw.GetValue(), 0.f); // no sub-model: left alone
    // The entries give both switches a sub-model, without which the call above left the brake
    // profile at 0.
    read_control(*cab, "brakeprofile_sw: switch1 rot 1 0 0");
    read_control(*cab, "brakeopmode_sw: switch2 rot 1 0 0");
    cab->InitialiseControlPositions(1);
    // The switches show a position and not the stored mode: delay mode 4 | 2 becomes position 2,
    // and operating mode 8 becomes position 3.
    EXPECT_FLOAT_EQ(cab->brakeprofile_sw.GetValue(), 2.f);
    EXPECT_FLOAT_EQ(cab->brakeopmode_sw.GetValue(), 3.f);
}

TEST_F(cab_positions, the_selected_pantograph_switch_rests_in_the_middle_only_without_an_off_switch)
{
    // The cab sits in the head car while the raise request is set on the motor car, so the last
    // check also proves which mover is asked.
    auto const unit = two_car_unit();
    auto cab = bound_cab(unit.head);
    unit.motor->Physics->PantsRaiseRequest = true;
    cab->pantselected_sw.InteractionType = 2;
    // 0.25 is a position the method does not choose itself, so it marks a switch that was left
    // alone.
    cab->pantselected_sw.PutValue(0.25f);
    cab->InitialiseControlPositions(1);
    EXPECT_FLOAT_EQ(cab->pantselected_sw.GetValue(), 0.5f);

    // Once the off switch has a sub-model, the spring-return raise switch is no longer put in its
    // middle and keeps the 0.25.
    read_control(*cab, "pantselectedoff_sw: pantselectedoff_sw rot 1 0 0");
    cab->pantselected_sw.PutValue(0.25f);
    cab->InitialiseControlPositions(1);
    EXPECT_FLOAT_EQ(cab->pantselected_sw.GetValue(), 0.25f);

    // A plain switch shows the request even with the off switch present.
    cab->pantselected_sw.InteractionType = 1;
    cab->InitialiseControlPositions(1);
    EXPECT_FLOAT_EQ(cab->pantselected_sw.GetValue(), 1.f); // the unit mover's raise request
}

TEST_F(cab_positions, inverter_toggles_count_the_multi_inverter_vehicles_from_the_active_end)
{
    auto const pair = coupled_locomotives();
    auto cab = bound_cab(pair.front);
    // The list is rebuilt from scratch, so its length gives the number of inverters and its values
    // say which are cut out.
    auto const inverters = [](TDynamicObject *vehicle, std::initializer_list<bool> cut_out) {
        vehicle->Physics->Inverters.clear();
        for (bool cut : cut_out) {
            vehicle->Physics->Inverters.push_back(TInverter{});
            vehicle->Physics->Inverters.back().CutOut = cut;
        }
    };
    // Prints tenths, so 1 reads as 10, an untouched 0.5 as 5, and 0 as 0. A space follows each
    // number, the last one included.
    auto const toggles = [&cab] {
        std::string shown;
        for (auto const &toggle : cab->invertertoggle) {
            shown += std::to_string(static_cast<int>(toggle.GetValue() * 10.f)) + " ";
        }
        return shown;
    };
    // 0.5 marks a toggle that the method did not touch. It is written once, before both parts of
    // the test.
    for (auto &toggle : cab->invertertoggle) {
        toggle.PutValue(0.5f);
    }
    // One vehicle has a single inverter and the other has none. Neither is counted, so all twelve
    // toggles keep their mark.
    inverters(pair.front, {false});
    inverters(pair.rear, {});
    cab->InitialiseControlPositions(1);
    EXPECT_EQ(toggles(), "5 5 5 5 5 5 5 5 5 5 5 5 ");

    inverters(pair.front, {false, true});
    inverters(pair.rear, {true, true, false});
    // The front car gives 10 0 and the rear car 0 0 10, where 0 is a cut-out inverter. That uses
    // five toggles, and the other seven keep their mark.
    pair.front->Physics->ActiveCab = 1;
    cab->InitialiseControlPositions(1);
    EXPECT_EQ(toggles(), "10 0 0 0 10 5 5 5 5 5 5 5 ");
    // From the other end the rear car comes first, but the order inside a car does not turn round:
    // 0 0 10, then 10 0. The mover's active cab and the argument are changed together.
    pair.front->Physics->ActiveCab = -1;
    cab->InitialiseControlPositions(2);
    EXPECT_EQ(toggles(), "0 0 10 10 0 5 5 5 5 5 5 5 ");
}

} // namespace
