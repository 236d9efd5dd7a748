// The feedback console by mode against LED, port and board doubles; the real XKB and ppdev back-ends.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <unistd.h>

#include "core/pause_bits.h"
#include "core/settings.h"
#include "feedback_doubles.h"
#include "input/pokeys.h"
#include "platform/keyboard_leds.h"
#include "platform/parallel_port.h"
#include "tests/support/log_capture.h"

namespace {

using platform::keyboard_lamp;
using test_support::led_sink;
using test_support::port_sink;
using test_support::scripted_hid;

// Drives the console through the static PoKeys calls while device factories installed in SetUp
// hand out doubles that write into the fixture's own members. A test calls start() with a mode,
// changes lamp bits or polls, then reads leds, port, board or the captured log. The mode, the
// factories and the settings outlive a test, so TearDown resets the first two and puts the saved
// settings back. Resetting console inside a test exposes what the destructor itself does to the
// lamps.
class feedback_console : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before anything runs, because tests change the pause flags and the calibration
        // rows in the global settings.
        saved_ = global_settings();
        feedback_devices devices;
        devices.leds = [this] { return std::make_unique<led_sink::leds>(leds); };
        // A missing port is reported by a null result plus a reason; the mode 3 test finds that
        // text again at the end of its log line.
        devices.port = [this](int, std::string &reason) -> std::unique_ptr<platform::parallel_port> {
            if (!port.present) {
                reason = "none here";
                return nullptr;
            }
            return std::make_unique<port_sink::port>(port);
        };
        // Counts the attempt before looking at board_present, so a reopen shows up even if it
        // yields no board.
        devices.board = [this]() -> std::unique_ptr<platform::hid_transport> {
            ++board_opens;
            if (!board_present) {
                return nullptr;
            }
            return std::make_unique<scripted_hid::transport>(board);
        };
        PoKeys::SetDevices(std::move(devices));
    }
    void TearDown() override
    {
        // The destructor still switches lamps, so it runs before the devices and the mode are
        // replaced. The factories capture this and must be gone before the fixture is.
        console.reset();
        PoKeys::SetDevices(feedback_devices{});
        PoKeys::SetMode(0, 0);
        global_settings() = saved_;
    }
    // The mode is set first so that construction and Open() both run under it. Bits set before
    // this call stay in the lamp word, which the mode 3 and mode 4 tests use to check what opening
    // writes.
    void start(int mode, int value = 0)
    {
        PoKeys::SetMode(mode, value);
        console = std::make_unique<PoKeys>();
        PoKeys::Open();
    }

    // The sinks are declared before console: members are destroyed in reverse order, and the
    // devices handed out keep references to these objects.
    led_sink leds;
    port_sink port;
    scripted_hid board;
    bool board_present = true;
    int board_opens = 0;
    std::unique_ptr<PoKeys> console;
    sim_settings saved_;
};

TEST_F(feedback_console, mode_1_caps_shows_either_low_bit_and_scroll_counts_switches)
{
    start(1);
    // Mask 3 sets bits 0 and 1. Clearing mask 1 leaves bit 1, so caps stays lit until mask 2
    // clears that one too.
    PoKeys::BitsSet(3);
    EXPECT_TRUE(leds.caps);
    PoKeys::BitsReset(1);
    EXPECT_TRUE(leds.caps);
    PoKeys::BitsReset(2);
    EXPECT_FALSE(leds.caps);

    PoKeys::BitsSet(4);
    EXPECT_TRUE(leds.scroll);
    // Caps has already gone on and off by now, yet the count is 1: in this mode only the scroll
    // lamp's switches are counted.
    EXPECT_EQ(PoKeys::SwitchCount(), 1);
    leds.changes.clear();
    console.reset(); // clears bit 2 (count 2), so nothing more
    EXPECT_FALSE(leds.scroll);
    // One entry, the switch-off itself. The count ends even, so the extra on and off of the odd
    // case does not follow.
    EXPECT_EQ(leds.changes.size(), 1u);
}

TEST_F(feedback_console, mode_2_shows_bit_1_on_caps_and_bit_0_on_scroll)
{
    start(2);
    PoKeys::BitsSet(3);
    EXPECT_TRUE(leds.caps);
    EXPECT_TRUE(leds.scroll);
    // Both lamps changed in one call and the count rose by one, again for scroll alone.
    EXPECT_EQ(PoKeys::SwitchCount(), 1);
}

TEST_F(feedback_console, odd_switch_count_at_destruction_sets_scroll_on_then_off)
{
    start(1);
    PoKeys::BitsSet(4);
    // Without this restart the set and the clear would make 2, and the odd branch in the
    // destructor would not be reached.
    PoKeys::Open(); // a new driving session: the count restarts with the lamp still on
    leds.changes.clear();
    console.reset(); // clearing bit 2 makes the count 1
    // The first entry is bit 2 being cleared; the on and off pair after it is the addition for an
    // odd count, and it leaves the lamp dark.
    ASSERT_EQ(leds.changes.size(), 3u);
    EXPECT_EQ(leds.changes[0], std::make_pair(keyboard_lamp::scroll_lock, false));
    EXPECT_EQ(leds.changes[1], std::make_pair(keyboard_lamp::scroll_lock, true));
    EXPECT_EQ(leds.changes[2], std::make_pair(keyboard_lamp::scroll_lock, false));
}

TEST_F(feedback_console, without_a_display_the_lamps_are_kept_and_said_once)
{
    // Replaces the fixture's whole set of factories before start(), so the LED factory asked for
    // lamps is the one that returns null.
    feedback_devices devices;
    devices.leds = [] { return nullptr; };
    PoKeys::SetDevices(devices);
    test_support::log_capture log;
    start(1);
    PoKeys::BitsSet(1);
    PoKeys::BitsSet(4);
    // 1 | 4 = 5: the word keeps both bits although no lamp can show them. Two changes still give a
    // single log line.
    EXPECT_EQ(PoKeys::Bits(), 5u);
    EXPECT_EQ(log.count("feedback: keyboard LEDs are not available on this platform"), 1u);
}

TEST_F(feedback_console, mode_3_writes_the_low_byte_of_the_lamp_word)
{
    PoKeys::BitsSet(0x101); // mode 0: kept, not shown
    test_support::log_capture log;
    start(3, 888);
    EXPECT_EQ(log.count("lpt: trying to connect lpt, port 888"), 1u);
    EXPECT_EQ(log.count("lpt: opened /dev/parport0"), 1u);
    EXPECT_EQ(log.count("lpt: port opened successfully"), 1u);
    EXPECT_EQ(log.count("Feedback Mode 3: parallel port OK"), 1u);
    PoKeys::BitsSet(0x4002);
    // The first byte comes from opening: 0x101 cut to its low byte is 0x01. Then 0x101 | 0x4002 =
    // 0x4103, whose low byte is 0x03.
    EXPECT_EQ(port.bytes, (std::vector<std::uint8_t>{0x01, 0x03}));

    // The first console goes away while its port is still present, and the log is emptied so that
    // the lines counted below belong to the failed opening only.
    console.reset();
    port.present = false;
    log.clear();
    start(3, 888);
    EXPECT_EQ(log.count("lpt: no parallel port at 888: none here"), 1u);
    EXPECT_EQ(log.count_starting("Feedback Mode 3"), 0u);
}

TEST_F(feedback_console, mode_4_open_writes_every_pin_and_logs_set_bits)
{
    board.answering = true;
    // These reply bytes come back in the log line checked below: 0 and 7 as #7, then 0x10 and 1 as
    // v2.0.1.
    board.canned[3] = 0;
    board.canned[4] = 7;
    board.canned[5] = 0x10;
    board.canned[6] = 1;
    // Set before opening, so the opening has one lit output to write among the dark ones.
    PoKeys::BitsSet(1);
    test_support::log_capture log;
    start(4);
    EXPECT_EQ(log.count("Found PoKeys55 #7 v2.0.1"), 1u);
    ASSERT_EQ(board.written.size(), 16u); // identity, then 15 pins
    // Byte 3 holds the pin and byte 4 its state. Bit 0 is lit and goes out first, on pin 22; the
    // fifteenth report is the dark pin 15.
    EXPECT_EQ(board.written[1][3], 22);
    EXPECT_EQ(board.written[1][4], 1);
    EXPECT_EQ(board.written[15][3], 15);
    EXPECT_EQ(board.written[15][4], 0);

    board.written.clear();
    log.clear();
    PoKeys::BitsSet(1); // already set
    EXPECT_TRUE(board.written.empty());
    EXPECT_TRUE(log.lines().empty());
    // Bit 0 is already on, so only bit 14 is new and a single report for pin 15 goes out. The log
    // shows the whole mask and the resulting word, both 16384 + 1 = 16385.
    PoKeys::BitsSet(0x4001);
    ASSERT_EQ(board.written.size(), 1u);
    EXPECT_EQ(board.written[0][3], 15);
    EXPECT_EQ(log.count("PoKeys::BitsSet: mask: 16385 iBits: 16385"), 1u);

    console.reset();
    board_present = false;
    log.clear();
    start(4);
    EXPECT_EQ(log.count("PoKeys not found!"), 1u);
    EXPECT_EQ(PoKeys::Device(), nullptr);
}

TEST_F(feedback_console, mode_4_failing_board_pauses_and_reopens)
{
    start(4); // a board that never answers
    // The transport was opened, so a device exists even though the board gave no identity.
    ASSERT_NE(PoKeys::Device(), nullptr);
    // Read after start(), so the comparison below counts only openings made while polling.
    int const opens = board_opens;
    for (int poll = 0; poll < 12; ++poll) { // outputs, request, ten rejections
        PoKeys::Poll();
    }
    EXPECT_EQ(global_settings().pause_flags & pause_bits::pokeys_failure, pause_bits::pokeys_failure);
    EXPECT_EQ(board_opens, opens + 1);

    // From here reads echo the request counter, and six polls are enough for the reopened board to
    // lift the pause.
    board.answering = true;
    for (int poll = 0; poll < 6; ++poll) {
        PoKeys::Poll();
    }
    EXPECT_EQ(global_settings().pause_flags & pause_bits::pokeys_failure, 0);
}

TEST_F(feedback_console, analog_inputs_through_their_calibration)
{
    EXPECT_FLOAT_EQ(PoKeys::AnalogInput(0), -1.f); // no board
    board.answering = true;
    board.canned[9] = 0x0F; // input 6 full scale
    board.canned[10] = 0xFF;
    start(4);
    // One poll for the outputs, one for the request and one that reads the reply.
    for (int poll = 0; poll < 3; ++poll) {
        PoKeys::Poll();
    }
    EXPECT_FLOAT_EQ(PoKeys::AnalogInput(0), 0.25f);
    EXPECT_FLOAT_EQ(PoKeys::AnalogInput(1), 0.f);
    // The row acts as offset and factor on the full-scale reading: 0.5 + 2 * 1.0 = 2.5. No poll
    // follows the change, so the row is applied when the value is asked for.
    global_settings().input_calibration[5] = {0.5, 2, 0, 0, 0, 0};
    EXPECT_FLOAT_EQ(PoKeys::AnalogInput(6), 2.5f); // channel 6 shares row 5
    // 7 and -1 lie outside channels 0 to 6 and give the same -1 as a missing board.
    EXPECT_FLOAT_EQ(PoKeys::AnalogInput(7), -1.f);
    EXPECT_FLOAT_EQ(PoKeys::AnalogInput(-1), -1.f);
}

TEST_F(feedback_console, calibrated_output_cut_to_full_scale)
{
    board.answering = true;
    start(4);
    // With a maximum of 10, the 12.0 below is cut to 10.0, which makes the fraction 10 / 10 = 1.
    global_settings().calibrateoutmaxvalues[6] = 10.0;
    global_settings().calibrateoutdebuginfo = 6;
    test_support::log_capture log;
    CalibrateOutDebugInfo(6, 12.0);
    EXPECT_EQ(log.count("CalibrateOutDebugInfo: oryginal=12.000000 cutted=10.000000 fraction=1.000000 "
                        "calibrated=1.000000"),
              1u);
    // Drops the reports sent by opening, so the last one recorded is known to come from the polls.
    board.written.clear();
    for (int poll = 0; poll < 6; ++poll) {
        PoKeys::Poll();
    }
    ASSERT_FALSE(board.written.empty());
    auto const &output6 = board.written.back();
    EXPECT_EQ(output6[2], 0x41);
    // The output has 12 bits: byte 4 is the upper eight and the high half of byte 5 the lower
    // four, so full scale is 0xFF << 4 | 0xF = 4095.
    EXPECT_EQ(output6[4] << 4 | output6[5] >> 4, 4095);

    log.clear();
    CalibrateOutDebugInfo(5, 0.5); // not the debug channel
    EXPECT_TRUE(log.lines().empty());
}

namespace fs = std::filesystem;

TEST(parallel_port_lookup, finds_the_port_by_its_base_address)
{
    // The process id keeps concurrent runs apart, and remove_all clears what an aborted run with
    // the same id left behind.
    auto const root = fs::path(::testing::TempDir()) / ("proc-" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto const dir = root / "sys" / "dev" / "parport";
    fs::create_directories(dir / "parport0");
    fs::create_directories(dir / "parport1");
    // An entry without a base-addr file must not stop the search.
    fs::create_directories(dir / "default");
    // 8880 begins with the digits of 888, so a lookup that compared prefixes would pick parport0.
    std::ofstream(dir / "parport0" / "base-addr") << "8880\t9904\n";
    std::ofstream(dir / "parport1" / "base-addr") << "888\t1912\n";
    EXPECT_EQ(platform::find_parport(root.string(), 888), "parport1");
    EXPECT_FALSE(platform::find_parport(root.string(), 632).has_value());

    std::string reason;
    EXPECT_EQ(platform::open_ppdev(root.string(), (root / "dev").string(), 632, reason), nullptr);
    EXPECT_FALSE(reason.empty());
    reason.clear();
    // The lookup succeeds here but the dev directory was not created, so opening fails and the
    // reason has to name the port that was found.
    EXPECT_EQ(platform::open_ppdev(root.string(), (root / "dev").string(), 888, reason), nullptr);
    EXPECT_NE(reason.find("parport1"), std::string::npos);
    fs::remove_all(root);
}

// Changes the shared display's lock state: runs alone and puts both lamps back.
TEST(keyboard_led_x11, caps_and_scroll_lock_set_and_read_back)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_FAIL() << "no display set: the keyboard lamps need an X server (scripts/test starts one)";
    }
    auto leds = platform::open_x11_keyboard_leds();
    ASSERT_NE(leds, nullptr);
    bool const caps = leds->lamp(keyboard_lamp::caps_lock);
    bool const scroll = leds->lamp(keyboard_lamp::scroll_lock);
    // The opposite state comes first and the original last, so the loop both proves a change and
    // restores the lamp.
    for (bool on : {!caps, caps}) {
        leds->set_lamp(keyboard_lamp::caps_lock, on);
        EXPECT_EQ(leds->lamp(keyboard_lamp::caps_lock), on);
    }
    for (bool on : {!scroll, scroll}) {
        leds->set_lamp(keyboard_lamp::scroll_lock, on);
        EXPECT_EQ(leds->lamp(keyboard_lamp::scroll_lock), on);
    }
}

} // namespace
