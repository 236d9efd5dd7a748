// Program and error logs: filtering, outputs, file names, failures and concurrent writers.
#include "core/logs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "platform/console.h"
#include "test_support.h"

namespace {

// Drives log sinks with a fixed clock, a scratch directory and a captured console, then compares
// the files, the recent-line buffer and the shown lines. Plain messages can reach all three
// outputs, while errors go to the error file alone unless they are sent through the reporting
// functions. The settings are global and are read as messages arrive, so tests change them between
// writes to switch outputs. Later tests cover failed opens, parallel writers, the global sink and
// the console's byte formatting.
log_clock_time clock_at(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    log_clock_time t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.millisecond = millisecond;
    return t;
}

// Swaps std::cerr for a buffer while alive.
class stderr_capture {
public:
    // The swap returns the old stream buffer, which is kept for the destructor. buffer_ is
    // declared before previous_, so it is already built when its rdbuf is handed over.
    stderr_capture() : previous_(std::cerr.rdbuf(buffer_.rdbuf())) {}
    // Restores the stream before buffer_ is destroyed, since std::cerr would otherwise be left
    // pointing at a dead buffer.
    ~stderr_capture() { std::cerr.rdbuf(previous_); }
    std::string text() const { return buffer_.str(); }

private:
    std::ostringstream buffer_;
    std::streambuf *previous_;
};

// Gives each test its own sink with no stream open yet, so the first write of a test is also the
// one that opens the file.
class log_sink_test : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings outlive a test, so values left by an earlier one are cleared before
        // anything is written.
        global_settings() = sim_settings{};
        global_settings().version_text = "1.2.3";
        sink.set_working_directory(scratch.path().string());
        sink.set_clock([] { return clock_at(2024, 2, 1, 9, 3, 4, 5); });
        sink.set_console([this](std::string_view line) { console.emplace_back(line); });
    }

    bool exists(std::string const &name) const { return std::filesystem::exists(scratch.path() / name); }
    // Reads while the sink is still alive, so the tests depend on a line having reached the file
    // by the time the write returns.
    std::string file(std::string const &name) const { return test_support::read_file(scratch.path() / name); }
    // Copies the recent lines into a vector so that they can be compared with a literal list.
    std::vector<std::string> buffer() const {
        auto const lines = sink.recent_lines();
        return {lines.begin(), lines.end()};
    }

    // Declared before the sink, so the sink is destroyed first and the directory outlasts it.
    test_support::scratch_directory scratch;
    log_sink sink;
    std::vector<std::string> console;
};

// Filter and type are bit masks, and a message passes if its type has at least one bit that the
// filter lacks.
struct filter_case {
    unsigned filter;
    log_type type;
    char const *text;
    bool passes;
};

TEST_F(log_sink_test, FilterDropsMessageWhenEveryBitOfItsTypeIsFiltered) {
    // 8-bit and control bytes reach the files and the console output unchanged.
    char const *message = "msg \xa5\xb3 \x1b[0m";
    // With filter 12 (8 + 4), type 12 has no bit left and is dropped, while type 6 (4 + 2) still
    // has bit 2 and passes. Type 0 has no bits at all, so it is dropped even by filter 0. A null
    // text is dropped whatever its type allows.
    filter_case const cases[] = {
        {8, log_types::texture, message, false},
        {8, log_types::model, message, true},
        {12, 12, message, false},
        {12, 6, message, true},
        {0, 0, message, false},
        {0, log_types::generic, nullptr, false},
        {0, log_types::traction, message, true},
    };
    for (auto const &row : cases) {
        SCOPED_TRACE("filter " + std::to_string(row.filter) + " type " + std::to_string(row.type));
        test_support::scratch_directory directory;
        // A new sink and directory for each row keep an open stream or an old file from hiding a
        // message that should have been dropped.
        log_sink fresh;
        std::vector<std::string> shown;
        fresh.set_working_directory(directory.path().string());
        fresh.set_console([&](std::string_view line) { shown.emplace_back(line); });
        global_settings().logs_filter = row.filter;

        fresh.write_error(row.text, row.type);
        fresh.write(row.text, row.type);

        auto const lines = fresh.recent_lines();
        if (row.passes) {
            EXPECT_EQ(test_support::read_file(directory.path() / "log.txt"), std::string(message) + "\n");
            EXPECT_EQ(test_support::read_file(directory.path() / "errors.txt"),
                      "ZQ41.EXE 1.2.3\n" + std::string(message) + "\n");
            // One entry after two calls: the error written first reached neither the buffer nor
            // the console.
            EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), std::vector<std::string>{message});
            EXPECT_EQ(shown, std::vector<std::string>{message});
        } else {
            // The filter acts before the file is opened, so a dropped message does not even leave
            // an empty file.
            EXPECT_FALSE(std::filesystem::exists(directory.path() / "log.txt"));
            EXPECT_FALSE(std::filesystem::exists(directory.path() / "errors.txt"));
            EXPECT_TRUE(lines.empty());
            EXPECT_TRUE(shown.empty());
        }
    }
}

TEST_F(log_sink_test, WithoutFileOutputTheBufferStillKeepsTheLast200Lines) {
    global_settings().debuglog = 0;
    for (int i = 0; i <= 200; ++i) {
        sink.write(("line " + std::to_string(i)).c_str(), log_types::generic);
    }
    sink.write_error("an error", log_types::generic);

    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
    EXPECT_TRUE(console.empty());
    auto const lines = buffer();
    // Stops here on a wrong size, because front and back of an empty vector are undefined.
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines.front(), "line 1"); // the 201st message pushed out the first
    EXPECT_EQ(lines.back(), "line 200");
}

TEST_F(log_sink_test, FirstErrorOpensTheErrorLogWithTheVersionHeader) {
    sink.write("progress", log_types::generic);
    EXPECT_FALSE(exists("errors.txt")); // a run without errors leaves no error file

    sink.write_error("first", log_types::model);
    sink.write_error("second", log_types::generic);
    EXPECT_EQ(file("errors.txt"), "ZQ41.EXE 1.2.3\nfirst\nsecond\n");
    EXPECT_EQ(file("log.txt"), "progress\n");
}

TEST_F(log_sink_test, OpeningTruncatesAnEarlierFile) {
    scratch.write("log.txt", "old run\n");
    sink.write("new run", log_types::generic);
    EXPECT_EQ(file("log.txt"), "new run\n");
}

TEST_F(log_sink_test, ANewWorkingDirectoryTakesTheNextLines) {
    sink.write("first", log_types::generic);
    sink.write_error("first error", log_types::generic);
    test_support::scratch_directory other;
    // Changing the directory ends the use of both open files. The next line of each kind opens a
    // new one, and the new error file gets its own header.
    sink.set_working_directory(other.path().string());
    sink.write("second", log_types::generic);
    sink.write_error("second error", log_types::generic);
    EXPECT_EQ(file("log.txt"), "first\n");
    EXPECT_EQ(file("errors.txt"), "ZQ41.EXE 1.2.3\nfirst error\n");
    EXPECT_EQ(test_support::read_file(other.path() / "log.txt"), "second\n");
    EXPECT_EQ(test_support::read_file(other.path() / "errors.txt"), "ZQ41.EXE 1.2.3\nsecond error\n");
}

// Bit 1 of debuglog turns on the file and bit 2 the console, while the buffer takes a line in
// either case. So "a" and "c" are only buffered, "b" also goes to the file, and "d" with value 3
// goes everywhere.
TEST_F(log_sink_test, FileOutputSwitchedOffAndOnAtRunTime) {
    auto &settings = global_settings();
    settings.debuglog = 0;
    sink.write("a", log_types::generic);
    EXPECT_FALSE(exists("log.txt"));
    settings.debuglog = 1;
    sink.write("b", log_types::generic);
    settings.debuglog = 0;
    sink.write("c", log_types::generic);
    settings.debuglog = 3;
    sink.write("d", log_types::generic);

    // "b" survives the pause: switching the output back on continues the same file and does not
    // truncate it.
    EXPECT_EQ(file("log.txt"), "b\nd\n");
    EXPECT_EQ(buffer(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(console, std::vector<std::string>{"d"});
}

TEST_F(log_sink_test, MultipleLogsNameFilesAfterSceneryAndStamp) {
    struct name_case {
        char const *scenery;
        char const *log_name;
        char const *error_name;
    };
    // The name is cut at its last dot first, so "...scn" leaves "..", which becomes "_", and
    // "a/b.scn" leaves "a/b", which becomes "a_b". An empty name still yields the brackets.
    name_case const cases[] = {
        {"test.scn", "logs/log (test) 20240201_0903005.txt", "logs/errors (test) 20240201_0903005.txt"},
        {"", "logs/log () 20240201_0903005.txt", "logs/errors () 20240201_0903005.txt"},
        // a scenery name must not lead the file out of "logs"
        {"a/b.scn", "logs/log (a_b) 20240201_0903005.txt", "logs/errors (a_b) 20240201_0903005.txt"},
        {"...scn", "logs/log (_) 20240201_0903005.txt", "logs/errors (_) 20240201_0903005.txt"},
    };
    for (auto const &row : cases) {
        SCOPED_TRACE(row.scenery);
        test_support::scratch_directory directory;
        // The sink does not create this directory itself, and without it the opens would fail.
        std::filesystem::create_directory(directory.path() / "logs");
        log_sink fresh;
        fresh.set_working_directory(directory.path().string());
        fresh.set_clock([] { return clock_at(2024, 2, 1, 9, 3, 4, 5); });
        fresh.set_console([](std::string_view) {});
        // Has to be set before the first write, since the file name is chosen when the stream
        // opens.
        global_settings().multiplelogs = true;
        global_settings().sceneryfile = row.scenery;

        fresh.write("hello", log_types::generic);
        fresh.write_error("oops", log_types::generic);

        EXPECT_EQ(test_support::read_file(directory.path() / row.log_name), "hello\n");
        EXPECT_EQ(test_support::read_file(directory.path() / row.error_name), "ZQ41.EXE 1.2.3\noops\n");
        EXPECT_FALSE(std::filesystem::exists(directory.path() / "log.txt"));
    }
}

TEST_F(log_sink_test, NamesAreFixedWhenTheStreamOpens) {
    global_settings().multiplelogs = true;
    global_settings().sceneryfile = "first.scn";
    std::filesystem::create_directory(scratch.path() / "logs");
    sink.write("one", log_types::generic);
    // The stream is already open, so the second line must follow the first into the old file.
    global_settings().sceneryfile = "second.scn";
    sink.write("two", log_types::generic);

    EXPECT_EQ(file("logs/log (first) 20240201_0903005.txt"), "one\ntwo\n");
}

TEST_F(log_sink_test, StampHasNoSecondsAndThreeDigitMilliseconds) {
    // 14:05:07.042 becomes 1405 followed by 042. The 7 seconds are left out, and the milliseconds
    // are padded to three digits.
    sink.set_clock([] { return clock_at(2023, 4, 8, 14, 5, 7, 42); });
    EXPECT_EQ(sink.file_stamp(), "20230408_1405042");
}

TEST(log_file_scenery_part, CutsBeforeTheLastDot) {
    struct scenery_case {
        char const *scenery;
        char const *part;
    };
    scenery_case const cases[] = {
        {"test.scn", "test"}, {"a.b.scn", "a.b"}, {"plain", "plain"}, {"", ""}, {".scn", ""},
    };
    // Only the last dot matters: "a.b.scn" keeps "a.b", a name without a dot is kept whole, and
    // ".scn" leaves nothing.
    for (auto const &row : cases) {
        global_settings() = sim_settings{};
        global_settings().sceneryfile = row.scenery;
        EXPECT_EQ(log_file_scenery_part(), row.part) << row.scenery;
    }
}

TEST_F(log_sink_test, UncreatableFileIsReportedOncePerStreamAndRetried) {
    global_settings().multiplelogs = true;
    global_settings().sceneryfile = "test.scn";
    stderr_capture errors; // no "logs" directory yet, so both opens fail

    sink.write("lost 1", log_types::generic);
    sink.write_error("lost error 1", log_types::generic);
    sink.write("lost 2", log_types::generic);
    sink.write_error("lost error 2", log_types::generic);
    // Four writes failed but only two lines appear, because the log and the error log each
    // remember that they have already reported.
    EXPECT_EQ(errors.text(), "log: cannot open logs/log (test) 20240201_0903005.txt\n"
                             "log: cannot open logs/errors (test) 20240201_0903005.txt\n");

    std::filesystem::create_directory(scratch.path() / "logs");
    // Every write tries the open again while there is no stream, so output starts once the
    // directory exists. The lost lines are not written afterwards.
    sink.write("kept", log_types::generic);
    sink.write_error("kept error", log_types::generic);
    EXPECT_EQ(file("logs/log (test) 20240201_0903005.txt"), "kept\n");
    EXPECT_EQ(file("logs/errors (test) 20240201_0903005.txt"), "ZQ41.EXE 1.2.3\nkept error\n");
    // A failed file write does not keep a line out of the buffer.
    EXPECT_EQ(buffer(), (std::vector<std::string>{"lost 1", "lost 2", "kept"}));
}

TEST_F(log_sink_test, ConcurrentWritersKeepLinesIntactAndTheBufferBounded) {
    constexpr int writers = 4;
    constexpr int lines_each = 10000;
    // File output only, so the console callback, which appends to an unguarded vector, is not
    // called from several threads.
    global_settings().debuglog = 1;
    std::atomic<bool> done{false};
    // A plain variable is enough: only the reader thread touches it while running, and the test
    // reads it after the join.
    std::size_t largest_buffer = 0;
    std::thread reader([&] {
        while (!done) {
            largest_buffer = std::max(largest_buffer, sink.recent_lines().size());
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < writers; ++t) {
        // The writer number is captured by value, because the loop changes it while the threads
        // are running.
        threads.emplace_back([&, t] {
            for (int i = 0; i < lines_each; ++i) {
                sink.write(("writer " + std::to_string(t) + " line " + std::to_string(i) + " end").c_str(),
                           log_types::generic);
            }
        });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    // Set only after the writers have finished, so the reader samples the buffer during the whole
    // of the writing.
    done = true;
    reader.join();

    std::istringstream log(file("log.txt"));
    std::set<std::string> seen;
    std::vector<int> next_line(writers, 0);
    std::string line;
    while (std::getline(log, line)) {
        int t = -1;
        int i = -1;
        // Room for the seven characters that %7s may store and the terminating zero.
        char tail[8] = {};
        // Three converted fields and the tail "end" show that the line is complete. Text from
        // another writer mixed into it would break the pattern.
        ASSERT_EQ(std::sscanf(line.c_str(), "writer %d line %d %7s", &t, &i, tail), 3) << line;
        ASSERT_STREQ(tail, "end") << line;
        // The number is used as an index next, so it must be in range first.
        ASSERT_TRUE(t >= 0 && t < writers) << line;
        // Lines of different writers may interleave freely, but each writer's own numbers must run
        // 0, 1, 2 without a gap.
        EXPECT_EQ(i, next_line[t]) << "lines of one writer keep their order";
        next_line[t] = i + 1;
        seen.insert(line);
    }
    // 4 writers times 10000 lines give 40000 distinct lines, so a lost line makes the set too
    // small.
    EXPECT_EQ(seen.size(), std::size_t{writers * lines_each});
    EXPECT_LE(largest_buffer, log_sink::recent_line_limit);
    // After 40000 lines the buffer must be exactly full, not merely within its limit.
    EXPECT_EQ(sink.recent_lines().size(), log_sink::recent_line_limit);
}

// The free functions write to the global sink; only tests without file output use it,
// so that no stream stays open on a removed scratch directory.
class global_log_test : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings() = sim_settings{};
        global_log_sink().set_working_directory(scratch.path().string());
        global_log_sink().set_console([this](std::string_view line) { console.emplace_back(line); });
    }
    void TearDown() override {
        // The callback set up above captures this fixture, while the global sink lives on. It has
        // to be replaced before the fixture goes away.
        global_log_sink().set_console(platform_console_write_green);
        global_log_sink().set_working_directory("");
    }

    test_support::scratch_directory scratch;
    std::vector<std::string> console;
};

TEST_F(global_log_test, ConsoleOnlyReportErrorShowsOnceAndWritesNoFile) {
    // Value 2 sets the console bit without the file bit.
    global_settings().debuglog = 2;
    report_error("Bad model: broken", log_types::model);
    report_error_default("Bad file: missing");
    // Writes to the error log only, so with file output off this text appears nowhere.
    write_error_log("error only", log_types::generic);

    EXPECT_EQ(console, (std::vector<std::string>{"Bad model: broken", "Bad file: missing"}));
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
    auto const recent = log_recent_lines();
    // The global buffer may still hold lines from earlier tests, so only a minimum size and the
    // last entry are checked.
    ASSERT_GE(recent.size(), 2u);
    EXPECT_EQ(recent.back(), "Bad file: missing");
}

TEST(platform_console, FormatMasksControlBytesAndColoursOnlyTerminals) {
    struct console_case {
        std::string line;
        bool coloured;
        std::string bytes;
    };
    // Escape, carriage return, 0x7f and NUL turn into "?", while tab, line feed and bytes above
    // ASCII pass. The colour codes enclose the text and the final line break comes after the
    // reset. The NUL row gives its length of 6 because a plain literal would end at the zero.
    console_case const cases[] = {
        {"plain", false, "plain\n"},
        {"plain", true, "\x1b[1;32mplain\x1b[0m\n"},
        {"a\tb", false, "a\tb\n"},
        {"x\x1b[2Jy\r\x7f", false, "x?[2Jy??\n"},
        {"\nLoading", false, "\nLoading\n"}, // a line break inside a message is layout
        {std::string("nul\0in", 6), false, "nul?in\n"},
        {"\xa5\xb3\x9f", false, "\xa5\xb3\x9f\n"}, // Windows-1250 letters stay
    };
    for (auto const &row : cases) {
        EXPECT_EQ(platform_console_format(row.line, row.coloured), row.bytes) << row.line;
    }
}

} // namespace
