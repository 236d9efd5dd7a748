// The hooks the subsystems hand the core at start-up: settings, ".inc" files and posted commands reach their owners.
#include "application/subsystem_hooks.h"

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/settings.h"
#include "tests/support/logged_test.h"

namespace {

constexpr command_id master_controller_increase = 3;

class subsystem_hooks : public test_support::logged_test {
protected:
    void SetUp() override {
        logged_test::SetUp();
        register_subsystem_hooks();
    }
    void TearDown() override {
        simulation::player_cab = nullptr;
        global_command_bus().take_pending();
        global_settings() = sim_settings{};
    }
};

TEST_F(subsystem_hooks, vehicle_commands_for_index_zero_go_to_the_player_cab) {
    auto &bus = global_command_bus();
    simulation::player_cab = nullptr;
    glm::vec3 location{1.f};
    bus.post(master_controller_increase, 0.0, 0.0, command_action::press, 0, location);
    EXPECT_TRUE(bus.take_pending().empty()); // no player cab: dropped

    TDriverCab cab;
    cab.vehicle_name = "ZQ41-424";
    simulation::player_cab = &cab;
    bus.post(master_controller_increase, 0.0, 0.0, command_action::press, 0, location);
    auto pending = bus.take_pending();
    ASSERT_NE(cab.NetworkId(), 0);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.count(recipient_kind::vehicle | cab.NetworkId()), 1u);
}

} // namespace
