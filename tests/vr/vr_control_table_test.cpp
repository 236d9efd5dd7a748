// The VR control table: its rows, their commands and the named edge cases.
#include <string>

#include <gtest/gtest.h>

#include "core/command_catalog.h"
#include "vr/vr_control_table.h"

namespace {

// A row's first command must be one the catalogue knows, while the second may be -1, which stands
// for no command. That is why the lower bounds differ and only the first is looked up.
TEST(vr_control_table, has_190_controls_named_as_cab_keys_with_known_commands) {
    auto const &table = vr_control_table::controls;
    // The count is exact, so a row added or taken out needs this number changed too.
    EXPECT_EQ(table.size(), 190U);
    for (auto const &[control, commands] : table) {
        EXPECT_TRUE(control.ends_with(':')) << control;
        EXPECT_GE(commands.first, 0) << control;
        EXPECT_GE(commands.second, -1) << control;
        EXPECT_NE(find_command(commands.first), nullptr) << control;
    }
}

TEST(vr_control_table, rows_pair_the_primary_and_secondary_commands) {
    struct case_row {
        char const *control;
        char const *primary;
        char const *secondary; // null: none
    };
    // Commands are written by name and turned into ids below, so the rows hold whatever numbers
    // the catalogue gives them.
    for (auto const &row : {case_row{"shuntmodepower:", "secondcontrollerincrease", "secondcontrollerdecrease"},
                            case_row{"scndctrl:", "secondcontrollerincrease", "secondcontrollerdecrease"},
                            case_row{"horn_bt:", "hornhighactivate", "hornlowactivate"},
                            case_row{"alarmchainon:", "alarmchainenable", nullptr},
                            case_row{"alarmchainoff:", "alarmchaindisable", nullptr},
                            case_row{"converteroff_sw:", "convertertoggle", nullptr},
                            case_row{"converter_sw:", "convertertoggle", nullptr},
                            case_row{"mainctrl:", "mastercontrollerincrease", "mastercontrollerdecrease"},
                            case_row{"invertertoggle12_bt:", "invertertoggle12", nullptr}}) {
        auto const found = vr_control_table::find(row.control);
        ASSERT_TRUE(found) << row.control;
        EXPECT_EQ(found->first, find_command_id(row.primary)) << row.control;
        // A null secondary expects -1, so "alarmchainon:" must give the pair of alarmchainenable's
        // id and -1.
        EXPECT_EQ(found->second, row.secondary != nullptr ? find_command_id(row.secondary) : -1) << row.control;
    }
}

TEST(vr_control_table, a_control_it_lacks_gives_nothing) {
    // The lookup is exact: "mainctrl:" is found in the test above, but not without its colon or in
    // capitals.
    for (auto const *control : {"gauge:", "", "mainctrl", "MAINCTRL:"}) {
        EXPECT_FALSE(vr_control_table::find(control)) << control;
    }
}

} // namespace
