// Window-message records through a recording transport: layouts, answers, reports and malformed input.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "events/event_registry.h"
#include "events/multi_event.h"
#include "input/copydata.h"
#include "physics/vehicle_physics.h"
#include "scene/isolated.h"
#include "scene/scene_node.h"
#include "scene/track.h"
#include "simulation/clock_angles.h"
#include "simulation/registries.h"
#include "simulation/vehicle_registry.h"
#include "tests/support/copydata_recorder.h"
#include "tests/support/log_capture.h"
#include "tests/support/plain_event.h"
#include "vehicle/dynamic_object.h"

namespace {

using test_support::copydata_bytes;
using test_support::record_f32;
using test_support::record_i32;
using test_support::record_text;
using test_support::record_type;

copydata_bytes request(int type, std::vector<std::uint8_t> payload = {})
{
    // The header takes 8 bytes: four characters, then the type as a little-endian 32-bit number.
    // The payload therefore starts at offset 8, the base of the offsets used in the tests.
    copydata_bytes record{'Z', 'Q', '4', '1', static_cast<std::uint8_t>(type), 0, 0, 0};
    record.insert(record.end(), payload.begin(), payload.end());
    return record;
}

// Texts travel as a length byte, the characters and a closing zero that the length does not count.
// One byte for the length limits the text to 255 characters.
std::vector<std::uint8_t> text_field(std::string const &text)
{
    std::vector<std::uint8_t> field{static_cast<std::uint8_t>(text.size())};
    field.insert(field.end(), text.begin(), text.end());
    field.push_back(0);
    return field;
}

// The received-line forms end with these after the local time text.
std::size_t count_ending(test_support::log_capture const &log, std::string const &tail)
{
    std::size_t count = 0;
    for (auto const &line : log.lines()) {
        // The line must be longer than the tail, so a line without anything before it, such as the
        // time, does not count.
        count += line.size() > tail.size() && line.ends_with(tail) ? 1 : 0;
    }
    return count;
}

// Runs each test against the process-wide registries, settings and command bus, with a recorder in
// place of the real transport. Everything global that a test touches is emptied or put back in
// TearDown, so tests do not depend on their order.
class copydata_link : public ::testing::Test {
protected:
    void SetUp() override { saved_ = global_settings(); }
    void TearDown() override
    {
        // The pointer is cleared before the registry that owns the vehicles, so it is not left
        // pointing at a destroyed one.
        simulation::player_cab = nullptr;
        simulation::vehicles().clear();
        simulation::event_registry.clear();
        simulation::track_registry.clear();
        isolated_list.clear();
        // Taking the pending commands and dropping them keeps a posted event from showing up in
        // the next test.
        global_command_bus().take_pending();
        global_settings() = saved_;
    }
    TDynamicObject &add_vehicle(std::string const &name, bool driver = false)
    {
        auto vehicle = std::make_unique<TDynamicObject>();
        vehicle->Name = name;
        vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "test", name, 1);
        if (driver) {
            vehicle->Driver = std::make_unique<TAutoDriver>(false, nullptr, false);
        }
        // The reference is taken before ownership moves to the registry. The object itself does
        // not move, so the reference stays valid until the registry is cleared.
        auto &result = *vehicle;
        simulation::vehicles().insert(std::move(vehicle), name);
        return result;
    }
    void receive(copydata_bytes const &record) { copydata_receive(record); }

    test_support::copydata_recorder sent;
    test_support::log_capture log;
    sim_settings saved_;
};

TEST_F(copydata_link, sent_layouts)
{
    copydata_send_name("t1", 8);
    copydata_send_name(std::string(300, 'x'), 4);
    copydata_send_event("ev", "loco");
    copydata_send_event(std::string(300, 'e'), "loco");
    global_settings().pause_flags = 6;
    // Half a turn of the hand, which the type 5 record below carries as the fraction 0.5.
    simulation::clock_angles.hand = 180.0;
    copydata_send_value(5, 3);
    copydata_send_value(3, 9);
    copydata_send_vehicle_state("loco", 0x15);
    ASSERT_EQ(sent.records.size(), 7u);
    auto const &r = sent.records;
    // The characters Z, Q, 4, 1 are the bytes 5A, 51, 34, 31. Read as a little-endian number they
    // give this value.
    EXPECT_EQ(record_i32(r[0], 0), 0x3134515A);
    // Header 8, length byte 1, text 2 and closing zero 1 make 12.
    EXPECT_EQ(r[0].size(), 12u); // 10 + n
    EXPECT_EQ(record_text(r[0], 8), "t1");
    EXPECT_EQ(r[0].back(), 0);
    // A record stops at 256 bytes, which leaves 256 - 10 = 246 characters of the 300.
    EXPECT_EQ(r[1].size(), 256u);
    EXPECT_EQ(record_text(r[1], 8).size(), 246u);
    EXPECT_EQ(r[2].size(), 18u); // 12 + n + m
    // The second text follows the first one's closing zero: 8 + 1 + 2 + 1 = 12.
    EXPECT_EQ(record_text(r[2], 12), "loco");
    EXPECT_EQ(r[3].size(), 256u); // the two texts together at most 244
    EXPECT_EQ(r[4].size(), 20u);
    EXPECT_EQ(record_i32(r[4], 8), 3);
    EXPECT_FLOAT_EQ(record_f32(r[4], 12), 0.5f);
    EXPECT_EQ(record_i32(r[4], 16), 6);
    EXPECT_EQ(r[5].size(), 12u);
    EXPECT_EQ(record_i32(r[5], 8), 9);
    EXPECT_EQ(r[6].size(), 15u); // 11 + n
    // The flag byte comes before the text, which moves the length byte from offset 8 to 9.
    EXPECT_EQ(r[6][8], 0x15);
    EXPECT_EQ(record_text(r[6], 9), "loco");
    EXPECT_EQ(count_ending(log, " 8 t1 sent"), 1u);
    EXPECT_EQ(count_ending(log, " 2 ev sent"), 1u);
    EXPECT_EQ(count_ending(log, " 13 loco sent"), 1u);
    // Seven records were sent. Two names, two events and one vehicle state are logged, which makes
    // five lines.
    EXPECT_EQ(log.lines().size(), 5u); // the value records log nothing
}

TEST_F(copydata_link, vehicle_parameters_and_train_list_layouts)
{
    auto &loco = add_vehicle("loco", true);
    loco.Physics->Velocity = 12.5;
    loco.Physics->BrakePipePressure = 0.5;
    loco.Physics->ActiveCab = -1;
    copydata_send_vehicle_params(loco);
    copydata_send_occupied_tracks();
    ASSERT_EQ(sent.records.size(), 2u);
    auto const &params = sent.records[0];
    // The name is the last field, with its length byte at 136. Offset 136 plus length byte, four
    // characters and zero gives 142, the same as 138 + 4.
    EXPECT_EQ(params.size(), 138u + 4u);
    EXPECT_EQ(record_i32(params, 8), 32);
    EXPECT_FLOAT_EQ(record_f32(params, 28), 12.5f);
    EXPECT_FLOAT_EQ(record_f32(params, 56), 0.5f);
    EXPECT_FLOAT_EQ(record_f32(params, 100), -2.f); // no pantograph
    // The cab number must keep its sign on the way, so it is tested with -1.
    EXPECT_EQ(record_i32(params, 128), -1);
    EXPECT_EQ(record_text(params, 136), "loco");

    auto const &trains = sent.records[1];
    // The size is fixed at 8 + 31 * 64 = 1992, however many trains there are. Unused entries are
    // filled instead of left out.
    ASSERT_EQ(trains.size(), 1992u);
    // The cast reads up to the first zero byte, so this also relies on the text being
    // zero-terminated inside its field.
    EXPECT_EQ(std::string(reinterpret_cast<char const *>(&trains[8])), "loco");
    EXPECT_EQ(std::string(reinterpret_cast<char const *>(&trains[8 + 48])), "none");
    // Entry 0 holds the one vehicle, so entry 1, at offset 72, is the first unused one. It is
    // named none and carries the fixed numbers 1, 2 and 3.
    auto const empty = 8 + 64;
    EXPECT_EQ(std::string(reinterpret_cast<char const *>(&trains[empty])), "none");
    EXPECT_FLOAT_EQ(record_f32(trains, empty + 16), 1.f);
    EXPECT_FLOAT_EQ(record_f32(trains, empty + 20), 2.f);
    EXPECT_FLOAT_EQ(record_f32(trains, empty + 24), 3.f);
    EXPECT_EQ(count_ending(log, " 12 obsadzone sent"), 1u);
}

TEST_F(copydata_link, version_scenery_and_pause_answer_without_multiplayer)
{
    global_settings().version_text = "1.2.3";
    global_settings().sceneryfile = "demo.scn";
    receive(request(0));
    receive(request(1));
    receive(request(12));
    ASSERT_EQ(sent.records.size(), 3u);
    EXPECT_EQ(record_text(sent.records[0], 8), "1.2.3");
    EXPECT_EQ(record_type(sent.records[1]), 1);
    EXPECT_EQ(record_text(sent.records[1], 8), "demo.scn");
    auto const &trains = sent.records[2];
    // With no vehicle in the registry, each of the 31 entries has to be a filler.
    for (int entry = 0; entry < 31; ++entry) {
        EXPECT_EQ(std::string(reinterpret_cast<char const *>(&trains[8 + 64 * entry])), "none");
    }
    EXPECT_EQ(count_ending(log, " 0 version rcvd"), 1u);
    EXPECT_EQ(count_ending(log, " 1 scenery rcvd"), 1u);
    EXPECT_EQ(count_ending(log, " 12 obsadzone rcvd"), 1u);

    // flags 1: nothing; flags 2 with 2.0: the pause flags become 2
    auto pause = [](int flags, float value) {
        // The flags are at the start and the float at offset 8, so 12 bytes is the shortest
        // payload that holds both. The bytes between them stay zero.
        std::vector<std::uint8_t> payload(12, 0);
        payload[0] = static_cast<std::uint8_t>(flags);
        std::memcpy(&payload[8], &value, 4);
        return request(5, payload);
    };
    receive(pause(1, 2.f));
    EXPECT_EQ(global_settings().pause_flags, 0);
    receive(pause(2, 2.f));
    EXPECT_EQ(global_settings().pause_flags, 2);
    // 1e20 is outside the range of int, where a plain conversion from float is undefined. The
    // expected result is the largest int, 2^31 - 1.
    receive(pause(2, 1e20f)); // saturates
    EXPECT_EQ(global_settings().pause_flags, 2147483647);
    // The request with flags 1 does not add to this count, so two of the three remain.
    EXPECT_EQ(count_ending(log, " 5 params 2 rcvd"), 2u);
}

TEST_F(copydata_link, train_names_and_vehicle_queries_need_multiplayer)
{
    add_vehicle("a");
    add_vehicle("b");
    // Drops whatever adding the vehicles may have logged, because the check below expects an empty
    // log.
    log.clear();
    receive(request(6, text_field("")));
    EXPECT_TRUE(sent.records.empty());
    EXPECT_TRUE(log.lines().empty());

    global_settings().multiplayer = 1;
    // An empty name asks for the whole list: one record per vehicle in the order of insertion,
    // then a record saying none. A given name is answered with the type 7 parameters record
    // instead.
    receive(request(6, text_field("")));
    EXPECT_EQ(sent.texts(), (std::vector<std::pair<std::string, int>>{{"a", 6}, {"b", 6}, {"none", 6}}));
    // Starts afresh, so that the single record expected below can only come from the two named
    // requests.
    sent.records.clear();
    receive(request(6, text_field("b")));
    receive(request(6, text_field("B"))); // case-sensitive: no answer
    ASSERT_EQ(sent.records.size(), 1u);
    EXPECT_EQ(record_type(sent.records[0]), 7);
    EXPECT_EQ(record_text(sent.records[0], 136), "b");
}

TEST_F(copydata_link, remote_event_launch_only_for_multiple_or_joined_events)
{
    simulation::event_registry.insert(std::make_unique<test_support::plain_event>("plain"));
    auto multi = std::make_unique<multi_event>();
    multi->name = "multi";
    simulation::event_registry.insert(std::move(multi));
    // Empties the bus first, so that the batch taken later holds just what the requests posted.
    global_command_bus().take_pending();

    receive(request(2, text_field("plain")));
    EXPECT_EQ(count_ending(log, " 2 plain rcvd"), 1u); // logged even without multiplayer
    global_settings().multiplayer = 1;
    receive(request(2, text_field("plain")));
    receive(request(2, text_field("multi")));
    // The launch is not run on the spot but posted to the command bus. Taking the batch gives the
    // packets grouped by recipient, and the loops flatten them into one list of event names.
    auto const batch = global_command_bus().take_pending();
    std::vector<std::string> posted;
    for (auto const &[recipient, queue] : batch) {
        for (auto const &packet : queue) {
            EXPECT_EQ(packet.command, find_command_id("queueevent"));
            posted.push_back(packet.payload);
        }
    }
    // The plain event was requested twice, once with multiplayer on, and still must not be posted.
    EXPECT_EQ(posted, std::vector<std::string>{"multi"});
}

TEST_F(copydata_link, failure_flags_along_the_consist_and_answer)
{
    auto &a = add_vehicle("a");
    auto &b = add_vehicle("b");
    auto &c = add_vehicle("c");
    add_vehicle("alone");
    // a - b - c: a's rear to b's front, b's rear to c's front
    a.Physics->Couplers[1].CouplingBits = 3;
    a.Physics->Neighbours[1].Vehicle = &b;
    b.Physics->Couplers[0].CouplingBits = 3;
    b.Physics->Neighbours[0].Vehicle = &a;
    b.Physics->Couplers[1].CouplingBits = 1;
    b.Physics->Neighbours[1].Vehicle = &c;
    c.Physics->Couplers[0].CouplingBits = 1;
    c.Physics->Neighbours[0].Vehicle = &b;

    // The flag byte, then the name b with its length and closing zero. Naming the middle vehicle
    // makes the request spread to both ends.
    std::vector<std::uint8_t> payload{0x12, 1, 'b', 0};
    receive(request(13, payload));
    for (auto *vehicle : {&a, &b, &c}) {
        EXPECT_EQ(vehicle->Physics->DamageFlags, 0x12) << vehicle->Name;
    }
    EXPECT_EQ(simulation::vehicles().find("alone")->Physics->DamageFlags, 0);
    // Three vehicles changed, but there is one answer, and it names the vehicle from the request.
    ASSERT_EQ(sent.records.size(), 1u);
    EXPECT_EQ(sent.records[0][8], 0x12);
    EXPECT_EQ(record_text(sent.records[0], 9), "b");
    EXPECT_EQ(count_ending(log, " 13 b rcvd"), 1u);
}

TEST_F(copydata_link, malformed_records_are_ignored)
{
    add_vehicle("b");
    log.clear();
    // Multiplayer is on, the vehicle exists and a version is set, so a lack of permission or data
    // cannot be the reason for the silence.
    global_settings().multiplayer = 1;
    global_settings().version_text = "v";
    auto wrong_magic = request(0);
    wrong_magic[3] = '2';
    // The list covers a wrong header, unsuitable types and payloads that end too early. In the
    // first text case the length byte promises 5 characters and one follows. The longer type 3
    // record has a complete command x, then a name that claims 9 characters with one present.
    // Lengths therefore have to be compared with the record size before anything is read.
    std::vector<copydata_bytes> const records{
        wrong_magic,
        request(14),
        request(-1),
        copydata_bytes{'Z', 'Q', '4'},
        request(6, {5, 'b'}),             // text length past cbData
        request(6),                       // no length byte
        request(13, {0x12, 4, 'b'}),      // name past cbData
        request(13, {0x12}),              // no name length
        request(5, {2, 0, 0, 0, 0, 0}),   // pause value missing
        request(3, std::vector<std::uint8_t>(9, 0)),
        request(3, {0, 0, 0, 0, 0, 0, 0, 0, 1, 'x', 0, 9, 'b'}),
        request(7, text_field("b")),
        request(11),
    };
    for (auto const &record : records) {
        receive(record);
    }
    EXPECT_TRUE(sent.records.empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(copydata_link, ai_command_goes_to_the_named_driver)
{
    add_vehicle("ai", true);
    global_settings().multiplayer = 1;
    // Eight bytes come before the command text, and the first four hold the float 1. The command's
    // length byte is then at record offset 16.
    std::vector<std::uint8_t> payload(8, 0);
    float const one = 1.f;
    std::memcpy(&payload[0], &one, 4);
    for (std::uint8_t byte : std::vector<std::uint8_t>{2, 'G', 'o', 0}) { // command length, text, zero
        payload.push_back(byte);
    }
    // The driver's name has a length byte but no closing zero here, and the record is still
    // accepted. The length alone decides where the name ends.
    payload.push_back(2);
    payload.push_back('a');
    payload.push_back('i');
    receive(request(3, payload));
    // This line shows that the command reached the driver, while the next one shows that the
    // record was accepted.
    EXPECT_EQ(log.count("AI command: Go"), 1u);
    EXPECT_EQ(count_ending(log, " 3 ai rcvd"), 1u);
}

// A plain TEST without the fixture, so no recorder stands in for the transport. The sent lines
// belong to records that really went out, so the log stays empty.
TEST(copydata_platform, nothing_is_sent_without_window_messages)
{
    test_support::log_capture log;
    copydata_send_name("t", 8);
    copydata_send_occupied_tracks();
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
