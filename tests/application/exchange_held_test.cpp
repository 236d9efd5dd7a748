// Held commands repeat once per non-zero step: alone, on a server and on a client that plays in two passes.
#include "application/frame_loop.h"

#include <gtest/gtest.h>

#include <memory>

#include "exchange_fakes.h"
#include "vehicle/dynamic_object.h"

namespace {

using namespace exchange_fakes;

enum class role { standalone, server, client };

// Runs the same test bodies in three roles. They differ in how a command enters, through the local
// bus or in a frame from the server, and must leave the same list in the cab's queue.
class exchange_held_test : public exchange_test, public ::testing::WithParamInterface<role> {
protected:
    void SetUp() override {
        exchange_test::SetUp();
        vehicle.Name = "zq41-424";
        cab = std::make_unique<TDriverCab>();
        cab->BindVehicle(&vehicle);
        simulation::player_cab = cab.get();
        recipient = recipient_kind::vehicle | cab->NetworkId();
        if (GetParam() == role::server) {
            host.server = &server;
        } else if (GetParam() == role::client) {
            host.client = &client;
        }
    }

    // One frame; action -1 posts nothing.
    void run(frame_loop &loop, int action, bool paused) {
        host.paused = paused;
        // The longer tests run 31 and 41 frames, and the fake host would close its window at the
        // 21st poll without this reset.
        host.frames_started = 0;
        if (GetParam() == role::client) {
            // the server's step comes back with the commands; a paused server sends none
            if (!paused) {
                // A frame is queued even without a command, because its delta is the step that
                // makes a held brake repeat. The 0.02 s equal the 20 ms the fake host adds per
                // update.
                client.queue(0.02, 0.0, action >= 0 ? batch_of(recipient, train_brake_increase, action) : command_batch{});
            }
        } else if (action >= 0) {
            post(train_brake_increase, action);
        }
        loop.run_frame();
    }

    // The order counts too: one press, then the repeats without a gap, then one release.
    received expected(int repeats) const {
        received out{{train_brake_increase, command_action::press}};
        out.insert(out.end(), repeats, {train_brake_increase, command_action::repeat});
        out.emplace_back(train_brake_increase, command_action::release);
        return out;
    }

    // Must outlive the cab bound to it; members are destroyed in reverse order.
    TDynamicObject vehicle;
    std::unique_ptr<TDriverCab> cab;
    command_recipient recipient = 0;
    fake_client client;
    fake_server server;
};

TEST_P(exchange_held_test, a_brake_held_for_30_frames_repeats_30_times) {
    frame_loop loop(host);
    for (int frame = 1; frame <= 31; ++frame) {
        // The press goes into frame 1 and the release into frame 31. Frames 1 to 30 add a repeat
        // each, and the frame with the release adds none.
        run(loop, frame == 1 ? command_action::press : frame == 31 ? command_action::release : -1, false);
    }
    EXPECT_EQ(drain(recipient), expected(30));
}

TEST_P(exchange_held_test, paused_frames_add_no_repeats) {
    frame_loop loop(host);
    // The brake is held through 40 frames, 10 of them paused.
    for (int frame = 1; frame <= 41; ++frame) {
        run(loop, frame == 1 ? command_action::press : frame == 41 ? command_action::release : -1,
            frame >= 11 && frame <= 20);
    }
    // one repeat after each of the 30 steps with a delta while held: frames 1 to 10 and 21 to 40
    EXPECT_EQ(drain(recipient), expected(30));
}

INSTANTIATE_TEST_SUITE_P(roles, exchange_held_test, ::testing::Values(role::standalone, role::server, role::client),
                         [](auto const &info) {
                             // Gives the test instances readable names in place of the default
                             // index.
                             return info.param == role::standalone ? "standalone"
                                    : info.param == role::server   ? "server"
                                                                   : "client";
                         });

} // namespace
