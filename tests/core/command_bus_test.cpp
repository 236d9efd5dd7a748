// The command bus: routing at posting, the pending hand-over, held-command repeats and merging.
#include "core/command_bus.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "core/timer.h"

namespace {

// These numbers must match the bus's own command table, and the tests depend on how it treats each
// id. Ids 3 and 23 go to a vehicle, 127 to the camera and 331 to the simulation; of the two
// vehicle commands, only 23 is repeated while held.
constexpr command_id master_controller_increase = 3;
constexpr command_id train_brake_increase = 23; // held while pressed
constexpr command_id view_turn = 127;
constexpr command_id pause_toggle = 331;

using delivered = std::vector<std::pair<command_id, int>>;

// Stands in for the cab subsystem's answer: the player's vehicle, or none.
std::optional<std::uint16_t> fake_player;
// The answer is read from fake_player at each call, so a test can take the player away after the
// lookup has been registered.
std::optional<std::uint16_t> fake_player_vehicle() {
    return fake_player;
}

// Leaves the other fields at their defaults. Such packets go in through push_one, which is told
// the recipient and so needs no player lookup.
command_packet packet_of(command_id command, int action) {
    command_packet packet;
    packet.command = command;
    packet.action = action;
    return packet;
}

// The settings, the timer override, the free-fly flag and the registered lookup are global, so
// they have to be put back after each test; the bus is new for each one. The camera position and
// the step of 0.25 are fixed so that the stamps on posted packets can be predicted.
class command_bus_test : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings() = sim_settings{};
        global_settings().camera.position = {1.5, 2.0, -3.0};
        timer_set_delta_override(0.25);
        fake_player = player_id;
        registered_player_vehicle_lookup() = fake_player_vehicle;
    }
    void TearDown() override {
        registered_player_vehicle_lookup() = nullptr;
        fake_player.reset();
        // SetUp does not touch this flag, so the tests that set it rely on this line to keep it
        // from reaching the next test.
        free_fly = false;
        timer_set_delta_override(-1.0);
        global_settings() = sim_settings{};
    }

    // The bus takes the location by reference and can write to it, so a local vector is passed and
    // its final value is dropped. Tests that check the location call the bus directly.
    void post(command_id command, int action, std::uint16_t index = 0) {
        glm::vec3 location{0.f};
        bus.post(command, 0.0, 0.0, action, index, location);
    }
    // Runs both halves of the hand-over at once, for tests that are concerned only with what gets
    // delivered.
    void exchange() { bus.push_batch(bus.take_pending()); }

    // Polls until the queue is empty, so a second call returns only what arrived in between.
    delivered drain(command_recipient recipient) {
        delivered out;
        command_packet packet;
        while (bus.poll(packet, recipient)) {
            out.emplace_back(packet.command, packet.action);
        }
        return out;
    }

    static constexpr std::uint16_t player_id = 42;
    // Kind and vehicle index are combined into one value, which serves as the key both in a batch
    // and when polling.
    command_recipient const cab_recipient = recipient_kind::vehicle | player_id;
    command_bus bus;
};

// Posting makes nothing available to poll yet: the packet waits in the pending batch until the
// caller takes that batch and pushes it back.
TEST_F(command_bus_test, VehicleCommandForThePlayerWaitsInPendingUntilPushed) {
    post(master_controller_increase, command_action::press);
    EXPECT_TRUE(drain(cab_recipient).empty());

    auto batch = bus.take_pending();
    ASSERT_EQ(batch.size(), 1u);
    ASSERT_EQ(batch.count(cab_recipient), 1u);
    EXPECT_EQ(batch[cab_recipient].size(), 1u);
    // Taking the batch empties it, so the same packet cannot be handed over twice.
    EXPECT_TRUE(bus.take_pending().empty());

    bus.push_batch(batch);
    EXPECT_EQ(drain(cab_recipient), (delivered{{master_controller_increase, command_action::press}}));
}

// A nonzero index addresses that vehicle directly, whereas index 0 stands for the player's own,
// here 42. The simulation command needs no vehicle at all.
TEST_F(command_bus_test, RecipientsByKindAndIndex) {
    post(master_controller_increase, command_action::press, 7); // another participant's vehicle
    post(pause_toggle, command_action::press);
    auto batch = bus.take_pending();
    EXPECT_EQ(batch.count(recipient_kind::vehicle | 7), 1u);
    EXPECT_EQ(batch.count(recipient_kind::simulation), 1u);
    EXPECT_EQ(batch.count(cab_recipient), 0u);
}

TEST_F(command_bus_test, CameraCommandIsDeliveredAtOnceAndNeverPending) {
    fake_player.reset(); // camera commands need no cab
    post(view_turn, command_action::press);
    // There was no exchange before this, so the packet polled below can only have been queued by
    // post itself.
    EXPECT_TRUE(bus.take_pending().empty());
    EXPECT_EQ(drain(recipient_kind::camera), (delivered{{view_turn, command_action::press}}));
}

// Index 0 has to be resolved through the lookup. With no player, or no lookup to ask, the command
// has no address, so it never reaches the pending batch and the caller's location stays as it was.
TEST_F(command_bus_test, VehicleCommandWithoutPlayerCabIsDropped) {
    for (bool const registered : {true, false}) {
        SCOPED_TRACE(registered ? "no player cab" : "no lookup registered");
        fake_player.reset();
        registered_player_vehicle_lookup() = registered ? fake_player_vehicle : nullptr;
        glm::vec3 location{0.f};
        bus.post(master_controller_increase, 0.0, 0.0, command_action::press, 0, location);
        EXPECT_TRUE(bus.take_pending().empty());
        EXPECT_EQ(location, glm::vec3(0.f));
    }
}

// A location of exactly zero counts as not given and is filled from the camera position in the
// settings. The vector (0, 0, 1) differs in one component and is therefore kept.
TEST_F(command_bus_test, PostedPacketCarriesTheStampsAndOnlyAZeroLocationIsReplaced) {
    free_fly = true;
    glm::vec3 zero{0.f};
    glm::vec3 given{0.f, 0.f, 1.f};
    bus.post(master_controller_increase, 0.5, -2.0, command_action::press, 0, zero, "payload text");
    bus.post(master_controller_increase, 0.0, 0.0, command_action::release, 0, given);
    EXPECT_EQ(zero, glm::vec3(1.5f, 2.f, -3.f)); // written back into the caller's vector
    EXPECT_EQ(given, glm::vec3(0.f, 0.f, 1.f));

    exchange();
    command_packet first;
    command_packet second;
    ASSERT_TRUE(bus.poll(first, cab_recipient));
    ASSERT_TRUE(bus.poll(second, cab_recipient));
    EXPECT_EQ(first.location, glm::vec3(1.5f, 2.f, -3.f));
    EXPECT_EQ(first.param1, 0.5);
    EXPECT_EQ(first.param2, -2.0);
    EXPECT_EQ(first.time_delta, 0.25);
    EXPECT_TRUE(first.free_fly);
    EXPECT_EQ(first.payload, "payload text");
    EXPECT_EQ(second.location, glm::vec3(0.f, 0.f, 1.f));
    EXPECT_TRUE(second.payload.empty());
}

// One scenario on a bus of its own. The expected pairs are in delivery order, with action 0 for
// release, 1 for press and 2 for repeat.
struct delivery_case {
    char const *name;
    // A plain function pointer accepts only lambdas without captures, so the bus and the recipient
    // come in as arguments.
    void (*steps)(command_bus &bus, command_recipient cab);
    delivered expected;
};

// The bus remembers which commands are held: a press adds one, a release removes it, and
// repeat_held queues one repeat for each that remains.
TEST_F(command_bus_test, HeldCommandsAndDroppedPackets) {
    delivery_case const cases[] = {
        {"press, three repeats, release; then nothing",
         [](command_bus &bus, command_recipient cab) {
             glm::vec3 location{0.f};
             bus.post(train_brake_increase, 0, 0, command_action::press, 0, location);
             bus.push_batch(bus.take_pending());
             for (int pass = 0; pass < 3; ++pass) {
                 bus.repeat_held();
             }
             bus.post(train_brake_increase, 0, 0, command_action::release, 0, location);
             bus.push_batch(bus.take_pending());
             // The release has ended the hold, so this call must add nothing after the final {23,
             // 0}.
             bus.repeat_held();
         },
         {{23, 1}, {23, 2}, {23, 2}, {23, 2}, {23, 0}}},
        {"a double press is held once and one release clears it",
         [](command_bus &bus, command_recipient cab) {
             bus.push_one(packet_of(train_brake_increase, command_action::press), cab);
             bus.push_one(packet_of(train_brake_increase, command_action::press), cab);
             bus.repeat_held();
             bus.push_one(packet_of(train_brake_increase, command_action::release), cab);
             bus.repeat_held();
         },
         {{23, 1}, {23, 1}, {23, 2}, {23, 0}}},
        {"an outside repeat is dropped only for a held command",
         [](command_bus &bus, command_recipient cab) {
             // Repeats of a command that can be held come from repeat_held alone, so this one is
             // refused even though nothing is held at the time. Command 3 is not of that kind, and
             // its repeat passes through.
             bus.push_one(packet_of(train_brake_increase, command_action::repeat), cab);
             bus.push_one(packet_of(master_controller_increase, command_action::repeat), cab);
         },
         {{3, 2}}},
        {"a release that was never pressed is delivered",
         [](command_bus &bus, command_recipient cab) {
             bus.push_one(packet_of(train_brake_increase, command_action::release), cab);
             bus.repeat_held();
         },
         {{23, 0}}},
        {"unknown ids and actions are dropped",
         [](command_bus &bus, command_recipient cab) {
             glm::vec3 location{0.f};
             // Ids 347 and -1 lie outside the known commands, and actions 3 and -1 outside 0 to 2.
             // Both ways in are tried, post here and push_one further down.
             bus.post(347, 0, 0, command_action::press, 0, location);
             bus.post(-1, 0, 0, command_action::press, 0, location);
             bus.post(master_controller_increase, 0, 0, 3, 0, location);
             bus.post(master_controller_increase, 0, 0, -1, 0, location);
             bus.push_batch(bus.take_pending());
             bus.push_one(packet_of(347, command_action::press), cab);
             bus.push_one(packet_of(train_brake_increase, 3), cab);
             // A refused packet must not count as a press either, or a repeat would appear here.
             bus.repeat_held();
         },
         {}},
    };
    for (auto const &test : cases) {
        // A shared bus would carry held commands and queued packets over from one case into the
        // next.
        command_bus fresh;
        test.steps(fresh, cab_recipient);
        delivered out;
        command_packet packet;
        while (fresh.poll(packet, cab_recipient)) {
            out.emplace_back(packet.command, packet.action);
        }
        EXPECT_EQ(out, test.expected) << test.name;
        EXPECT_TRUE(fresh.take_pending().empty()) << test.name;
    }
}

// A repeat takes only the command from the press, not its parameters, location or text. Its time
// step is read when the repeat is made, so it is 0.5 here and not the 0.25 in force at the press.
TEST_F(command_bus_test, RepeatsCarryNeutralFieldsAndTheCurrentStep) {
    free_fly = true;
    glm::vec3 location{4.f, 5.f, 6.f};
    bus.post(train_brake_increase, 0.7, 0.8, command_action::press, 0, location, "text");
    exchange();
    timer_set_delta_override(0.5);
    bus.repeat_held();

    command_packet packet;
    ASSERT_TRUE(bus.poll(packet, cab_recipient));
    // The first poll took the press; this one overwrites the packet with the repeat that is
    // checked below.
    ASSERT_TRUE(bus.poll(packet, cab_recipient));
    EXPECT_EQ(packet.action, command_action::repeat);
    EXPECT_EQ(packet.param1, 0.0);
    EXPECT_EQ(packet.param2, 0.0);
    EXPECT_FALSE(packet.free_fly);
    EXPECT_EQ(packet.location, glm::vec3(0.f));
    EXPECT_TRUE(packet.payload.empty());
    EXPECT_EQ(packet.time_delta, 0.5);
}

// Success is told by the return value, and a poll of a recipient without a queue must not
// overwrite the caller's packet.
TEST_F(command_bus_test, PollingAnUnknownOrEmptiedRecipientLeavesThePacketAlone) {
    command_packet packet = packet_of(pause_toggle, command_action::press);
    EXPECT_FALSE(bus.poll(packet, 0x80001));
    EXPECT_EQ(packet.command, pause_toggle);

    bus.push_one(packet_of(master_controller_increase, command_action::press), cab_recipient);
    EXPECT_TRUE(bus.poll(packet, cab_recipient));
    EXPECT_EQ(packet.command, master_controller_increase);
    EXPECT_FALSE(bus.poll(packet, cab_recipient));
}

// The first argument is the target. Packets from the source go behind those already queued there,
// giving 0, 1, 2, and a recipient that the target lacks is added with its packets.
TEST(command_batch_merge, AppendsPerRecipientInSourceOrder) {
    auto const packet = [](double marker) {
        command_packet p;
        p.command = 3;
        p.param1 = marker;
        return p;
    };
    command_recipient const r = recipient_kind::vehicle | 1;
    command_recipient const other = recipient_kind::simulation;
    command_batch a{{r, {packet(1), packet(2)}}, {other, {packet(9)}}};
    command_batch b{{r, {packet(0)}}};

    command_batch_merge(b, a);

    ASSERT_EQ(b.size(), 2u);
    ASSERT_EQ(b[r].size(), 3u);
    EXPECT_EQ(b[r][0].param1, 0.0);
    EXPECT_EQ(b[r][1].param1, 1.0);
    EXPECT_EQ(b[r][2].param1, 2.0);
    ASSERT_EQ(b[other].size(), 1u);
    EXPECT_EQ(b[other][0].param1, 9.0);
    EXPECT_EQ(a[r].size(), 2u); // the source is copied, not moved
}

} // namespace
