// The serial cab desk over a pseudo-terminal with a settable clock: packets out, inputs in, syncing, ports and rates.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cab/cab_hardware_state.h"
#include "cab/driver_cab.h"
#include "core/command_catalog.h"
#include "core/settings.h"
#include "input/uart_link.h"
#include "physics/vehicle_physics.h"
#include "simulation/scenario_clock.h"
#include "tests/core/test_support.h"
#include "tests/input/input_test_support.h"
#include "tests/input/pty_serial_port.h"
#include "tests/support/log_capture.h"
#include "vehicle/dynamic_object.h"

namespace {

using test_support::take_posted;

constexpr std::int64_t second_ns = 1000000000;

// Two-byte fields are sent low byte first, so 0x57 followed by 0x00 reads as 87.
std::uint16_t field_16(std::array<std::uint8_t, uart_link::sent_size> const &packet, std::size_t at)
{
    return static_cast<std::uint16_t>(packet[at] | (packet[at + 1] << 8));
}

// A reply packet with the given data bytes after the four sync bytes.
std::vector<std::uint8_t> reply(std::vector<std::uint8_t> data)
{
    // The padding makes each reply 20 bytes long, 4 of sync and 16 of data, so a test lists just
    // the leading bytes it cares about. Data byte 0 holds pins 0 to 7, byte 6 the main controller,
    // byte 7 the second controller and bytes 8 and 9 the train brake.
    std::vector<std::uint8_t> bytes{0xEF, 0xEF, 0xEF, 0xEF};
    data.resize(16, 0);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// Each test runs a link against its own desk, clock and cab. Settings, link status, the player cab
// and the command queue are global, so SetUp puts them in a known state and TearDown puts them
// back or clears them. A test sets config_ first, then calls start(), then step() once per frame.
class uart : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_settings_ = global_settings();
        // A paused simulation sends speed 0, so a pause flag left set would spoil the speed
        // checks.
        global_settings().pause_flags = 0;
        global_uart_status() = uart_link_status{};
        vehicle_.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "loco", 1);
        vehicle_.Physics->MCPN = 7;
        cab_->BindVehicle(&vehicle_);
        simulation::player_cab = cab_.get();
        config_.enable = true;
        config_.port = "ptydesk";
        config_.baud = 9600;
        config_.updatetime = 0.05f;
        // Commands posted by an earlier test would otherwise be counted in this one.
        take_posted();
    }
    void TearDown() override
    {
        // The link goes before the queue, cab pointer and status are cleared, so nothing it does
        // while closing can outlast the cleanup. The player cab is a plain pointer and must be
        // null before cab_ is destroyed.
        link_.reset();
        take_posted();
        simulation::player_cab = nullptr;
        global_settings() = saved_settings_;
        global_uart_status() = uart_link_status{};
    }

    // The file lands in the scratch directory, which is also the working directory, so
    // load_bindings() finds it by its bare name. With no argument the file is empty and no pin is
    // bound.
    void start(std::string const &bindings = {})
    {
        scratch_.write("zq41_input-uart.ini", bindings);
        // The link owns its port provider, but the test still needs the desk to send and inspect
        // bytes, so the link owns a thin wrapper that refers to desk_.
        link_ = std::make_unique<uart_link>(config_, std::make_unique<test_support::borrowed_ports>(desk_),
                                            [this] { return now_; });
        link_->load_bindings();
    }
    // One frame a tenth of a second after the last.
    void step()
    {
        // A tenth of a second is twice the 0.05 s update time set in SetUp, so the interval has
        // passed on each step.
        now_ += second_ns / 10;
        link_->exchange();
    }
    std::vector<command_packet> posted_of(char const *command)
    {
        // This takes the whole queue and drops the packets that do not match, so a second call in
        // the same step finds nothing. A test that needs several commands from one step has to
        // sort a single take_posted() itself.
        std::vector<command_packet> found;
        for (auto const &packet : take_posted()) {
            if (packet.command == find_command_id(command)) {
                found.push_back(packet);
            }
        }
        return found;
    }

    sim_settings saved_settings_;
    // Order matters here: working_ is built from the path of scratch_, and link_ comes last so
    // that it is destroyed before the desk, clock and cab it uses.
    test_support::scratch_directory scratch_;
    test_support::working_directory working_{scratch_.path()};
    TDynamicObject vehicle_;
    std::unique_ptr<TDriverCab> cab_ = std::make_unique<TDriverCab>();
    uart_config config_;
    test_support::pty_desk desk_;
    std::int64_t now_ = 5 * second_ns;
    std::unique_ptr<uart_link> link_;
};

// Each flag byte gets two lamps at most, so a swapped bit shows up. In byte 10, 0x04 stands for
// cab 2 and 0x80 for the buzzer. The speed loses its fraction: 87.9 is sent as 87.
TEST_F(uart, the_sent_packet_packs_lamps_gauges_date_and_distance)
{
    start();
    cab_hardware_state s;
    s.speed = 87.9f;
    s.lamp_voltbrake = s.direction_backward = 1;
    s.door_2_open = s.lamp_battery = 1;
    s.lamp_security_cabsignal = s.lamp_slippery = 1;
    s.lamp_mainbreaker = 1;
    s.active_cab = 2;
    s.alerter_buzzer = 1;
    s.brake_cylinder_pressure = 25.f; // bar tenths: 2.5 of a range of 10
    s.main_reservoir_pressure = 500.f; // beyond the range: the scale
    s.current_1 = -50.f;               // negative: 0
    s.distance = 1.23456;              // km
    s.radio_channel = 3;
    // The first moment of year 1 is the zero point of all three time fields.
    scenario_clock::year = 1;
    scenario_clock::month = 1;
    scenario_clock::day = 1;
    scenario_clock::hour = scenario_clock::minute = scenario_clock::second = scenario_clock::millisecond = 0;
    auto packet = link_->build_packet(s);
    EXPECT_EQ(packet[0], 0xEF);
    EXPECT_EQ(packet[3], 0xEF);
    EXPECT_EQ(field_16(packet, 4), 87);
    EXPECT_EQ(packet[6], 0x41);
    EXPECT_EQ(packet[7], 0x50);
    EXPECT_EQ(packet[8], 0x84);
    EXPECT_EQ(packet[9], 0x20);
    EXPECT_EQ(packet[10], 0x84);
    // A gauge is its share of the range times 65535, cut to a whole number: 0.25 * 65535 =
    // 16383.75 is sent as 16383. Values outside the range are held at 0 or 65535 and do not wrap.
    EXPECT_EQ(field_16(packet, 11), static_cast<std::uint16_t>(0.25 * 65535));
    EXPECT_EQ(field_16(packet, 15), 65535);
    EXPECT_EQ(field_16(packet, 19), 0);
    EXPECT_EQ(field_16(packet, 25), 0);
    EXPECT_EQ(field_16(packet, 27), 0);
    EXPECT_EQ(field_16(packet, 29), 0);
    // The distance is a 32-bit count of tenths of a metre, low byte first: 1.23456 km is 12345.6,
    // sent as 12345.
    EXPECT_EQ(packet[31] | (packet[32] << 8) | (packet[33] << 16) | (packet[34] << 24), 12345);
    EXPECT_EQ(packet[37], 3);

    // no active cab: the last cab bit stays; paused: no speed
    s.active_cab = 0;
    global_settings().pause_flags = 1;
    scenario_clock::year = 2027;
    scenario_clock::month = 3;
    scenario_clock::day = 2;
    scenario_clock::hour = 1;
    scenario_clock::minute = 5;
    scenario_clock::second = 7;
    scenario_clock::millisecond = 250;
    packet = link_->build_packet(s);
    // The cab bit is remembered by the link between calls, so this holds only because the same
    // link built the packet for cab 2 above.
    EXPECT_EQ(packet[10] & 0x04, 0x04);
    EXPECT_EQ(field_16(packet, 4), 0);
    // Time is split into three counts that each fit 16 bits: months since year 1 (24314), minutes
    // since the month began (one full day and 1:05, so 1505) and milliseconds within the minute
    // (7250).
    EXPECT_EQ(field_16(packet, 25), 12 * 2026 + 2);
    EXPECT_EQ(field_16(packet, 27), 1440 + 65);
    EXPECT_EQ(field_16(packet, 29), 7250);
}

TEST_F(uart, the_bindings_file_reports_what_it_cannot_use)
{
    struct row {
        char const *line;
        char const *logged; // "" for nothing
        std::size_t bindings;
    };
    // An unknown control type or a pin out of range drops the line. A missing or unknown command
    // is logged, yet the binding stays, which is why a toggle with one command still works in the
    // next test.
    for (auto const &r : {row{"3 toggle batteryenable batterydisable", "", 1},
                          row{"3 switch batteryenable", "Uart binding for input pin 3 specified unknown control type, \"switch\"", 0},
                          row{"4 impulse", "Uart binding for input pin 4 didn't specify associated command(s)", 1},
                          row{"4 impulse nosuchcommand", "Uart binding for input pin 4 specified unknown command, \"nosuchcommand\"", 1},
                          row{"5 toggle batteryenable", "Uart binding for input pin 5 didn't specify associated command(s)", 1},
                          row{"128 impulse hornlowactivate", "Uart binding for input pin 128 specified pin out of range", 0},
                          row{"7", "", 0}}) {
        // The capture is made afresh for each row, so a message counted here cannot come from an
        // earlier line.
        test_support::log_capture log;
        start(std::string(r.line) + "\n");
        EXPECT_EQ(link_->bindings.size(), r.bindings) << r.line;
        if (*r.logged != '\0') {
            EXPECT_EQ(log.count(r.logged), 1u) << r.line;
        }
    }
}

TEST_F(uart, a_reply_posts_the_changed_pins_and_every_lever)
{
    config_.mainpercentage = true;
    start("0 toggle batteryenable batterydisable\n1 impulse hornlowactivate\n2 toggle radioenable\n");
    // Connecting and sending take separate steps: the first opens the port, the second sends a
    // packet. Replies sent by the desk before that would not match a request.
    step(); // opens the port
    ASSERT_TRUE(global_uart_status().connected);
    step(); // sends the first packet
    EXPECT_EQ(desk_.received(uart_link::sent_size).size(), uart_link::sent_size);

    // pins 0 and 1 set against the all-zero start; d6 100 of a 7-notch controller; brake fully on
    desk_.send(reply({0x03, 0, 0, 0, 0, 0, 100, 0xFE, 0xFF, 0xFF, 0, 0}));
    step();
    EXPECT_EQ(posted_of("batteryenable").size(), 1u);
    take_posted();
    EXPECT_EQ(global_uart_status().packets_received, 1u);
    EXPECT_TRUE(global_uart_status().synced);
    EXPECT_EQ(desk_.received(uart_link::sent_size).size(), uart_link::sent_size) << "a reply lets the next packet go";

    struct row {
        std::uint8_t pins;
        std::uint8_t d6;
        double main;
        std::uint8_t brake_low;
        std::uint8_t brake_high;
        double brake;
    };
    // Each row builds on the pins of the one before, starting from the 0x03 already sent. With 7
    // notches, 1, 50 and 100 percent give notches 1, 4 and 7, so the smallest push already leaves
    // notch 0. Levers are posted for each reply, even when they have not moved.
    for (auto const &r : {row{0x03, 1, 1.0, 0, 0, 0.0}, row{0x03, 50, 4.0, 0xFF, 0xFF, 1.0},
                          row{0x04, 100, 7.0, 0, 0, 0.0}}) {
        desk_.send(reply({r.pins, 0, 0, 0, 0, 0, r.d6, 0xFE, r.brake_low, r.brake_high}));
        step();
        // Taken once and sorted into lists, because the queue is empty after the first call.
        auto const posted = take_posted();
        std::vector<command_packet> main, brake, second, horn, radio, battery;
        for (auto const &packet : posted) {
            for (auto &[name, list] : {std::pair<char const *, std::vector<command_packet> *>{"mastercontrollerset", &main},
                                       {"trainbrakeset", &brake}, {"secondcontrollerset", &second},
                                       {"hornlowactivate", &horn}, {"radioenable", &radio},
                                       {"batterydisable", &battery}}) {
                if (packet.command == find_command_id(name)) {
                    list->push_back(packet);
                }
            }
        }
        ASSERT_EQ(main.size(), 1u) << int(r.d6);
        EXPECT_DOUBLE_EQ(main[0].param1, r.main) << int(r.d6);
        ASSERT_EQ(brake.size(), 1u);
        EXPECT_DOUBLE_EQ(brake[0].param1, r.brake);
        ASSERT_EQ(second.size(), 1u);
        // Byte 0xFE is -2 as a signed byte; read as unsigned it would be 254.
        EXPECT_EQ(second[0].param1, -2.0) << "the secondary position is signed";
        if (r.pins == 0x04) {
            // pins 0 and 1 fell, pin 2 rose: the toggle's off command, the impulse's release, the
            // one-command toggle's on command
            ASSERT_EQ(battery.size(), 1u);
            ASSERT_EQ(horn.size(), 1u);
            EXPECT_EQ(horn[0].action, command_action::release);
            EXPECT_EQ(radio.size(), 1u);
        } else {
            EXPECT_TRUE(battery.empty() && radio.empty()) << "unchanged pins post nothing";
        }
    }
    // The last row had the controller at 100 percent, which also sets the analog demand to the
    // full 1.0.
    EXPECT_DOUBLE_EQ(vehicle_.Physics->EimAnalogDemand, 1.0);

    // the one-command toggle going to 0 posts nothing
    desk_.send(reply({0x00}));
    step();
    EXPECT_TRUE(posted_of("radioenable").empty());
}

TEST_F(uart, equal_brake_tune_values_send_the_brake_zero)
{
    // Two equal ends leave a range of zero width, and scaling by it would divide by zero. Both
    // brake levers are sent away from zero, so a result of 0.0 comes from that case and not from
    // the input.
    config_.tune[0] = config_.tune[1] = 100.f;
    config_.tune[2] = config_.tune[3] = 7.f;
    start();
    step();
    step();
    desk_.received(uart_link::sent_size);
    desk_.send(reply({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x10, 0}));
    step();
    // The count proves that both brake commands were posted; without it the loop would also pass
    // on an empty queue.
    int levers = 0;
    for (auto const &packet : take_posted()) {
        if (packet.command == find_command_id("trainbrakeset") ||
            packet.command == find_command_id("independentbrakeset")) {
            EXPECT_EQ(packet.param1, 0.0);
            ++levers;
        }
    }
    EXPECT_EQ(levers, 2);
}

TEST_F(uart, a_bad_start_resynchronises_and_a_silent_desk_is_asked_again)
{
    config_.debug = true;
    start();
    step();
    step();
    EXPECT_EQ(desk_.received(uart_link::sent_size).size(), uart_link::sent_size);

    // a good reply, logged byte by byte
    test_support::log_capture log;
    desk_.send(reply({0xA5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3C}));
    step();
    EXPECT_EQ(log.count("uart: sync ok"), 1u);
    // The log shows the 16 data bytes without the sync bytes, each followed by a space, the last
    // one too.
    EXPECT_EQ(log.count("uart: rx: A5 00 00 00 00 00 00 00 00 00 00 00 00 00 00 3C "), 1u);
    EXPECT_EQ(desk_.received(uart_link::sent_size).size(), uart_link::sent_size);

    // garbage, then a packet's sync bytes and its 16 data bytes: skipped
    std::vector<std::uint8_t> stream(20, 0x11);
    auto const good = reply({0x01});
    stream.insert(stream.end(), good.begin(), good.end());
    desk_.send(stream);
    step();
    EXPECT_EQ(log.count("uart: bad sync"), 1u);
    EXPECT_EQ(log.count("uart: synced, skipping one packet.."), 1u);
    // Finding the sync bytes is not enough: the packet behind them is thrown away, and the link
    // stays unsynced until a later packet starts correctly.
    EXPECT_FALSE(global_uart_status().synced);
    EXPECT_EQ(log.count_starting("uart: read byte: "), 4u) << "the garbage went with the packet read";

    // 60 strangers in a row: it gives up, and later asks again
    step();
    EXPECT_EQ(desk_.received(uart_link::sent_size).size(), uart_link::sent_size);
    // The first 20 of these go with the packet read and the other 60 use up the byte-by-byte
    // search.
    desk_.send(std::vector<std::uint8_t>(80, 0x22));
    step();
    EXPECT_EQ(log.count("uart: tired of trying"), 1u);
    EXPECT_TRUE(desk_.received().empty());
    // Twelve steps are 1.2 s on the test clock, long enough for the link to stop waiting for the
    // lost reply and send once more.
    for (int i = 0; i < 12; ++i) {
        step();
    }
    EXPECT_GE(log.count("uart: no reply, sending again"), 1u);
    EXPECT_FALSE(desk_.received(uart_link::sent_size).empty());
    EXPECT_GE(log.count_starting("uart: tx: EF EF EF EF "), 1u);
}

TEST_F(uart, ports_that_do_not_open_are_retried_once_a_second_and_reported_once)
{
    desk_.refuse = true;
    test_support::log_capture log;
    start();
    // 25 steps cover 2.5 s. An attempt per frame would give 25 opens, one per second about 3, so
    // the bounds leave room for where the first falls.
    for (int i = 0; i < 25; ++i) {
        step();
    }
    EXPECT_EQ(log.count("uart: cannot find specified port 'ptydesk'"), 1u);
    EXPECT_LE(desk_.opens, 4);
    EXPECT_GE(desk_.opens, 2);
    desk_.refuse = false;
    // The next attempt may be up to a second away, so 1.2 s is needed before the connection is
    // certain.
    for (int i = 0; i < 12; ++i) {
        step();
    }
    EXPECT_EQ(log.count("uart: connected to 'ptydesk'"), 1u);
    EXPECT_TRUE(global_uart_status().connected);

    // a new rate from the panel reconnects at once and starts the counters again
    step();
    EXPECT_GT(global_uart_status().packets_sent, 0u);
    // The panel picks a rate by its index in a list, not by its value. The change takes effect in
    // the next step, without the one-second wait of a failed port.
    global_uart_status().selected_baud = 9; // 115200
    step();
    EXPECT_EQ(desk_.opened_baud, 115200u);
    EXPECT_EQ(global_uart_status().packets_received, 0u);
    EXPECT_EQ(log.count("uart: connected to 'ptydesk'"), 2u);
}

// This one runs on the real libserialport provider without the fixture, so it has to reset the
// global status itself, before and after.
TEST(uart_libserialport, a_missing_device_is_not_found_and_reported_once)
{
    auto ports = make_libserialport_provider();
    auto failure = serial_open_failure::none;
    EXPECT_EQ(ports->open("/dev/nonexistent", 9600, failure), nullptr);
    EXPECT_EQ(failure, serial_open_failure::not_found);
    // A machine without serial ports gives an empty list, which is different from no list at all.
    EXPECT_TRUE(ports->list().has_value());

    global_uart_status() = uart_link_status{};
    uart_config config;
    config.enable = true;
    config.port = "/dev/nonexistent";
    config.baud = 9600;
    config.updatetime = 0.05f;
    std::int64_t now = 0;
    test_support::log_capture log;
    {
        // The link is destroyed at the end of this block, before now and log go, and the checks
        // below run after it has closed.
        uart_link link(config, make_libserialport_provider(), [&now] { return now; });
        // Three seconds of clock allow several attempts at the missing port, and the log may still
        // mention it just once.
        for (int i = 0; i < 30; ++i) {
            now += second_ns / 10;
            link.exchange();
        }
    }
    EXPECT_EQ(log.count("uart: cannot find specified port '/dev/nonexistent'"), 1u);
    EXPECT_FALSE(global_uart_status().connected);
    global_uart_status() = uart_link_status{};
}

} // namespace
