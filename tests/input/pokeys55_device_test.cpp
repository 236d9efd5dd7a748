// The PoKeys55 reports and cycle against a scripted board, and the hidraw lookup on a made-up sysfs tree.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "feedback_doubles.h"
#include "input/pokeys55_device.h"
#include "platform/hidraw.h"

namespace {

using test_support::hid_report;
using test_support::scripted_hid;

// The device keeps a one-byte send counter that is 1 in the first report after opening, so three
// throwaway writes make the checked report carry 4. The checksum is the sum of the seven header
// bytes before it, modulo 256: 0xBB + 0x40 + 22 + 1 + 4 = 278, which leaves 22, or 0x16.
TEST(pokeys55_report, header_counter_and_checksum)
{
    scripted_hid board;
    PoKeys55_device device(board.opener());
    ASSERT_TRUE(device.open_device());
    for (int i = 0; i < 3; ++i) {
        device.write_report(0x00, 0, 0, 0);
    }
    ASSERT_TRUE(device.write_report(0x40, 22, 1, 0));
    auto const &sent = board.written.back();
    // Index 0 of a sent report is the report id, so the header bytes run from 1 to 8, with the
    // counter at 7 and the checksum at 8.
    std::vector<int> header(sent.begin() + 1, sent.begin() + 9);
    EXPECT_EQ(header, (std::vector<int>{0xBB, 0x40, 22, 1, 0, 0, 4, 0x16}));
    EXPECT_EQ(sent[0], 0);

    // 251 more writes take the counter from 4 to 255, and the next one has to wrap to 0 rather
    // than skip it.
    for (int i = 4; i < 255; ++i) {
        device.write_report(0x00, 0, 0, 0);
    }
    EXPECT_EQ(board.written.back()[7], 255);
    device.write_report(0x40, 22, 1, 0);
    EXPECT_EQ(board.written.back()[7], 0);
    EXPECT_EQ(board.written.back()[8], (0xBB + 0x40 + 22 + 1) % 256);
}

TEST(pokeys55_report, reply_needs_65_bytes_and_the_echoed_counter)
{
    scripted_hid board;
    PoKeys55_device device(board.opener());
    device.open_device();
    device.write_report(0x00, 0, 0, 0); // counter 1
    std::vector<std::uint8_t> good(65, 0);
    good[7] = 1;
    auto wrong_counter = good;
    wrong_counter[7] = 2;
    // It carries the right counter, so its length alone has to get it refused.
    std::vector<std::uint8_t> short_reply(good.begin(), good.begin() + 64);
    board.replies = {wrong_counter, short_reply, good};
    EXPECT_FALSE(device.read_report());
    EXPECT_FALSE(device.read_report());
    EXPECT_TRUE(device.read_report());
    EXPECT_FALSE(device.read_report()); // silent
    // The poll shares a thread with its caller, so a board that says nothing may hold up one read
    // for 5 ms at most.
    for (int timeout : board.read_timeouts) {
        EXPECT_LE(timeout, 5);
    }
}

TEST(pokeys55_report, identity_text_from_the_device_data_reply)
{
    scripted_hid board;
    board.answering = true;
    // The serial number is high byte first: 0x12, 0x34 is 0x1234, or 4660. The byte 0x23 comes out
    // as "3.3" and the 7 after it as the last part of the version.
    board.canned[3] = 0x12;
    board.canned[4] = 0x34;
    board.canned[5] = 0x23;
    board.canned[6] = 7;
    PoKeys55_device device(board.opener());
    device.open_device();
    EXPECT_EQ(device.identity_text(), "PoKeys55 #4660 v3.3.7");

    scripted_hid silent;
    PoKeys55_device mute(silent.opener());
    mute.open_device();
    EXPECT_EQ(mute.identity_text(), "");
    // With no reply, the query gives up after ten reads and returns an empty text instead of
    // waiting on.
    EXPECT_EQ(silent.read_timeouts.size(), 10u);
    PoKeys55_device absent([] { return nullptr; });
    EXPECT_FALSE(absent.open_device());
    EXPECT_EQ(absent.identity_text(), "");
}

TEST(pokeys55_cycle, one_pass_takes_six_polls_and_reads_the_inputs)
{
    scripted_hid board;
    board.answering = true;
    // Analog inputs are 12-bit values, high byte first: 0x0F, 0xFF is 4095 and reads as 1.0. Input
    // 0 sits at 21 and input 1 below it at 19.
    board.canned[21] = 0x0F; // input 0: full scale
    board.canned[22] = 0xFF;
    board.canned[19] = 0x00; // input 1: zero
    board.canned[20] = 0x00;
    // These four bytes are low byte first, unlike the analog inputs, and give 0x12345678.
    board.canned[3] = 0x78;
    board.canned[4] = 0x56;
    board.canned[5] = 0x34;
    board.canned[6] = 0x12;
    PoKeys55_device device(board.opener());
    device.open_device();
    device.set_analog_output(6, 0xABC);
    device.set_analog_output(0, 0x123);

    std::vector<int> steps;
    for (int poll = 0; poll < 6; ++poll) {
        EXPECT_TRUE(device.cycle(false));
        steps.push_back(device.step());
    }
    // Steps 1 and 2 take two polls each, one to send the request and one to take the reply, so the
    // step number repeats. Steps 0 and 3 just send, and the last poll wraps to 0.
    EXPECT_EQ(steps, (std::vector<int>{1, 1, 2, 2, 3, 0}));
    ASSERT_EQ(board.written.size(), 4u); // outputs, inputs request, word request, output 6
    EXPECT_EQ(board.written[0][2], 0xCB);
    EXPECT_EQ(board.written[0][9], 63);
    // Output 0 goes low byte first, so 0x123 is 0x23, 0x01.
    EXPECT_EQ(board.written[0][10], 0x23);
    EXPECT_EQ(board.written[0][11], 0x01);
    EXPECT_EQ(board.written[0][34] | board.written[0][35] << 8, 4096);
    EXPECT_EQ(board.written[1][2], 0x3A);
    EXPECT_EQ(board.written[2][2], 0x31);
    std::vector<int> output6(board.written[3].begin() + 2, board.written[3].begin() + 6);
    // Output 6 has a report of its own, with the 12 bits pushed to the top of two bytes, high byte
    // first: 0xABC becomes 0xAB, 0xC0.
    EXPECT_EQ(output6, (std::vector<int>{0x41, 42, 0xAB, 0xC0}));
    EXPECT_FLOAT_EQ(device.analog_input(0), 1.f);
    EXPECT_FLOAT_EQ(device.analog_input(1), 0.f);
    EXPECT_EQ(device.input_word(), 0x12345678u);
}

// The board does not answer here, so each poll after the request counts as a rejection. Nine are
// tolerated, and the tenth makes the cycle fail and move on to the next step.
TEST(pokeys55_cycle, ten_rejections_fail_and_restart_sends_again)
{
    scripted_hid board;
    PoKeys55_device device(board.opener());
    device.open_device();
    EXPECT_TRUE(device.cycle(false)); // outputs
    EXPECT_TRUE(device.cycle(false)); // inputs requested
    for (int rejection = 1; rejection <= 9; ++rejection) {
        EXPECT_TRUE(device.cycle(false)) << rejection;
    }
    EXPECT_FALSE(device.cycle(false));
    EXPECT_FALSE(device.ok());
    EXPECT_EQ(device.step(), 2); // the step is skipped

    // The restart has to send exactly one report, the request of step 2, and not go back to the
    // outputs of step 0.
    auto const sent = board.written.size();
    device.cycle(true);
    EXPECT_EQ(board.written.size(), sent + 1);
    EXPECT_EQ(board.written.back()[2], 0x31);
}

namespace fs = std::filesystem;

void write_file(fs::path const &path, std::string const &text)
{
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // lookup reads it.
    std::ofstream(path) << text;
}

// One hidraw node on a USB interface of a USB device, as sysfs links them.
void add_node(fs::path const &root, std::string const &node, std::string const &ids, std::string const &interface,
              std::string const &release)
{
    // The three files sit at different levels: the ids in the hid directory, the interface number
    // in its parent and the release one above that. The lookup has to follow the device link and
    // climb from its target.
    auto const usb = root / "devices" / ("usb-" + node);
    auto const hid = usb / "1-1:1.x" / "hid";
    write_file(usb / "bcdDevice", release + "\n");
    write_file(usb / "1-1:1.x" / "bInterfaceNumber", interface + "\n");
    write_file(hid / "uevent", "DRIVER=hid-generic\nHID_ID=" + ids + "\nHID_NAME=x\n");
    fs::create_directories(root / "class" / "hidraw" / node);
    fs::create_directory_symlink(hid, root / "class" / "hidraw" / node / "device");
}

TEST(pokeys55_hidraw, picks_the_board_interface_among_decoys)
{
    auto const root = fs::path(::testing::TempDir()) / ("sysfs-" + std::to_string(::getpid()));
    // A tree left by an earlier process with the same id would make the symlink creation throw.
    fs::remove_all(root);
    add_node(root, "hidraw0", "0003:00001DC3:00001001", "00", "1000"); // another interface
    add_node(root, "hidraw1", "0003:00001DC3:00001002", "01", "1000"); // another product
    add_node(root, "hidraw2", "0005:00001DC3:00001001", "01", "1000"); // bluetooth
    add_node(root, "hidraw3", "0003:00001DC3:00001001", "01", "0999"); // another release
    add_node(root, "hidraw4", "0003:00001dc3:00001001", "01", "1000");
    // This node matches as well. Directory iteration has no set order, so the lookup must itself
    // settle on hidraw4, whose lowercase ids must also match.
    add_node(root, "hidraw5", "0003:00001DC3:00001001", "01", "1000");
    auto const found = platform::find_hidraw(root.string(), {0x1DC3, 0x1001, 1, 0x1000});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, "hidraw4");
    EXPECT_FALSE(platform::find_hidraw((root / "none").string(), {0x1DC3, 0x1001, 1, 0x1000}).has_value());
    fs::remove_all(root);
}

TEST(pokeys55_hidraw, reads_get_the_id_byte_in_front_and_silence_times_out)
{
    auto const dir = fs::path(::testing::TempDir()) / ("dev-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto const fifo = dir / "hidraw0";
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The transport has to open the pipe before the writer does: a non-blocking write-only open of
    // a pipe without a reader fails with ENXIO.
    auto transport = platform::hidraw_transport::open(fifo.string());
    ASSERT_NE(transport, nullptr);
    hid_report report{};
    EXPECT_EQ(transport->read(report.data(), report.size(), 1), 0);

    // the board's side writes a 64-byte report without the id
    int const writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    std::array<std::uint8_t, 64> bare{};
    bare[6] = 9; // byte 7 of the full report
    ASSERT_EQ(::write(writer, bare.data(), bare.size()), 64);
    // The filler shows that the transport itself writes the leading 0, as a byte left alone would
    // still be 0xEE.
    report.fill(0xEE);
    EXPECT_EQ(transport->read(report.data(), report.size(), 100), 65);
    EXPECT_EQ(report[0], 0);
    EXPECT_EQ(report[7], 9);
    ::close(writer);
    transport.reset();
    EXPECT_EQ(platform::hidraw_transport::open((dir / "absent").string()), nullptr);
    fs::remove_all(dir);
}

} // namespace
