// Vehicle physics file: line classes, header dispatch, table states and the reader's log lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fiz_support.h"

namespace {

using fiz_test::fiz_files;
using fiz_test::read_result;

// The check gets the whole result, not just the vehicle, because many cases look at the log too.
// The text is a std::string so that cases can be built by joining pieces.
struct line_case {
    char const *name;
    std::string text;
    std::function<void(read_result const &)> check;
};

void run_cases(std::vector<line_case> const &cases) {
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case keeps files and log lines of one case out of the next.
        fiz_files files;
        auto const result = files.read_text(c.text);
        // Holds for the malformed texts as well: a bad value or an unclosed table is reported but
        // does not make the read fail.
        EXPECT_TRUE(result.ok);
        c.check(result);
    }
}

// The baseline for a text that sets nothing. The constructor arguments have to match those behind
// read_text, or the comparison of whole field dumps would fail on them alone.
std::string unchanged() { return fiz_test::fields_text(TVehiclePhysics(0.0, "x", "x", 1)); }

TEST(FizReader, MissingFileLeavesTheVehicleAsConstructed) {
    fiz_files files;
    auto const missing = files.read("dynamic/t/", "nosuch");
    EXPECT_FALSE(missing.ok);
    // Stops the test before front() and back() are called on an empty list, which would be
    // undefined.
    ASSERT_GE(missing.log.size(), 2u);
    EXPECT_EQ(missing.log.front(), "LOAD FIZ FROM nosuch.fiz");
    EXPECT_EQ(missing.log.back(), "E8 - FIZ FILE NOT EXIST.");
    EXPECT_EQ(fiz_test::fields_text(*missing.vehicle), fiz_test::fields_text(TVehiclePhysics(0.0, "nosuch", "n", 1)));

    // a directory from scenery text may not leave the data tree
    files.write("etc/x.fiz", "Param. M=50\n");
    // From dynamic/ the path climbs two levels, one more than the tree has above it, so it must be
    // refused before any file is opened.
    auto const outside = files.read("dynamic/../../etc/", "x");
    EXPECT_FALSE(outside.ok);
    // The message quotes the path as it was asked for, with its dots, and not a resolved form.
    std::string const refused = "Bad file: refused path outside the data tree \"dynamic/../../etc/x.fiz\"";
    EXPECT_TRUE(fiz_test::has_line(outside.log, refused));
    EXPECT_TRUE(fiz_test::has_line(outside.errors, refused));
    EXPECT_EQ(outside.log.back(), "E8 - FIZ FILE NOT EXIST.");
    EXPECT_EQ(outside.vehicle->M, 0.0);
    // The refusal goes to both logs, but the line about the missing file belongs to the program
    // log alone.
    EXPECT_FALSE(fiz_test::has_line(outside.errors, "E8 - FIZ FILE NOT EXIST."));
}

// Every message of the reader is of type 1: a filter that drops type 1 leaves only the resolver's
// refusal, which is of type 2.
TEST(FizReader, MessagesAreOfTypeOne) {
    fiz_files files;
    // This setting is global to the process, so it has to go back to 0 after the reads; otherwise
    // later tests would find their expected lines missing.
    global_settings().logs_filter = 1;
    // Chosen to provoke several kinds of message in one read: a value that is not a number, an
    // unknown category, a ratio without a colon and a table left open.
    auto const r = files.read_text("Param. M=x Category=none\nEngine: Trans=5\nRList:\n1 2\nUCList:\n");
    auto const refused = files.read("dynamic/../", "x");
    global_settings().logs_filter = 0;
    EXPECT_TRUE(r.log.empty()) << ::testing::PrintToString(r.log);
    EXPECT_TRUE(r.errors.empty()) << ::testing::PrintToString(r.errors);
    EXPECT_EQ(refused.log.size(), 1u);
    EXPECT_EQ(fiz_test::count_starting(refused.log, "Bad file: "), 1u);
}

TEST(FizReader, OpenedFileLogsItsStartAndEndOnTheProgramLogOnly) {
    fiz_files files;
    auto const empty = files.read_text("");
    EXPECT_TRUE(empty.ok);
    // Compares the complete list, so an extra line for an empty file would fail. Empty input
    // counts as a successful read.
    EXPECT_EQ(empty.log, (std::vector<std::string>{"LOAD FIZ FROM x.fiz", "CERROR: 0, SUCCES: true"}));
    EXPECT_TRUE(empty.errors.empty());
    EXPECT_EQ(fiz_test::fields_text(*empty.vehicle), unchanged());
}

TEST(FizReader, LineClassesAndDispatch) {
    // Ends with the table still open, so the line a case adds next decides whether row 3 is read.
    // The first number is the row's key here: 1 4.5 is found under 1.
    std::string const bpt_rows = "Cntrl. BrakeSystem=Pneumatic\n1 4.5 0 0 Pneumatic\n2 4.0 0 0 Pneumatic\n";
    std::vector<line_case> const cases{
        {"not a number", "// demo\n\nParam. M=abc Vmax=80\n",
            [](read_result const &r) {
                // The bad M keeps its constructed 0, and Vmax after it on the same line is still
                // read.
                EXPECT_EQ(r.vehicle->M, 0.0);
                EXPECT_EQ(r.vehicle->Vmax, 80.0);
                std::string const line =
                    "Bad vehicle: value \"abc\" of key \"M\" is not a number in file \"dynamic/t/x.fiz\" (line 3)";
                EXPECT_TRUE(fiz_test::has_line(r.log, line));
                EXPECT_TRUE(fiz_test::has_line(r.errors, line));
            }},
        {"a full-line comment vanishes", bpt_rows + "// note\n3 3.5 0 0 Pneumatic\n",
            [](read_result const &r) { EXPECT_EQ(r.vehicle->BrakePressureTable.at(3).PipePressure, 3.5); }},
        {"an indented comment closes the table", bpt_rows + "   // note\n3 3.5 0 0 Pneumatic\n",
            [](read_result const &r) {
                EXPECT_EQ(r.vehicle->BrakePressureTable.at(2).PipePressure, 4.0);
                // Row 3 came after the table was closed, so it keeps 0.0 instead of 3.5.
                EXPECT_EQ(r.vehicle->BrakePressureTable.at(3).PipePressure, 0.0);
            }},
        {"a table without its end marker", "RList:\n0 0 0 0 no\n1 5 1 4 no\nUCList:\n7 3 0.1 0.9 0.5 1 2 4 5 6\n",
            [](read_result const &r) {
                EXPECT_EQ(r.vehicle->RList[1].R, 5.0);
                EXPECT_EQ(r.vehicle->RList[0].MainPos, 0);
                EXPECT_EQ(r.vehicle->UCList[0].RowBrakePos, 3);
                std::string const line = "Bad vehicle: table \"RList:\" has no end marker before \"UCList:\" in file "
                                         "\"dynamic/t/x.fiz\" (line 4)";
                EXPECT_TRUE(fiz_test::has_line(r.log, line));
                EXPECT_TRUE(fiz_test::has_line(r.errors, line));
            }},
        {"a section header closes no table", "RList:\n0 0 0 0 no\n1 5 1 4 no\nCircuit: ImaxLo=500\n2 7 2 2 yes\nEND-RL\n",
            [](read_result const &r) {
                EXPECT_EQ(r.vehicle->ImaxLo, 500);
                // The row after the Circuit: line still goes to RList as its third entry, so
                // ordinary sections may stand in the middle of a table.
                EXPECT_EQ(r.vehicle->RList[2].R, 7.0);
                EXPECT_EQ(fiz_test::bad_vehicle_lines(r), 0u);
            }},
        {"motor rows before the engine", "MotorParamTable:\n0 1 2 3 4\nEND-MPT\nEngine: EngineType=Dumb\n",
            [](read_result const &r) {
                // The motor rows are dropped because no engine type is known yet, which means
                // Engine: must come before MotorParamTable: in a file.
                EXPECT_EQ(r.vehicle->MotorParams[0].P0, 0.0);
                EXPECT_EQ(r.vehicle->EngineType, 1);
            }},
        {"a comment across lines", "/* one\n two */\nParam. M=abc\n",
            [](read_result const &r) {
                EXPECT_TRUE(fiz_test::has_line(r.log, "Bad vehicle: value \"abc\" of key \"M\" is not a number in "
                                                      "file \"dynamic/t/x.fiz\" (line 3)"));
            }},
        {"leading blanks and comments", "  Param. M=50 Vmax=100\nDimensions: L=16.5 // length\n",
            [](read_result const &r) {
                EXPECT_EQ(r.vehicle->M, 50.0);
                EXPECT_EQ(r.vehicle->L, 16.5);
            }},
        {"a line with # is dropped whole", "Param. M=50 # heavy\n",
            [](read_result const &r) { EXPECT_EQ(r.vehicle->M, 0.0); }},
        {"a tab-led line is a row candidate", "\tParam. M=50\nRList:\n\t1 5 1 4 no\nEND-RLxyz\n2 7 2 2 yes\n",
            [](read_result const &r) {
                // A leading tab keeps the line from being taken as a header, while the leading
                // spaces in the earlier case do not. The tab-led row further down is read, and
                // lands in slot 0 despite starting with 1.
                EXPECT_EQ(r.vehicle->M, 0.0);
                EXPECT_EQ(r.vehicle->RList[0].R, 5.0);
                EXPECT_EQ(r.vehicle->RList[1].R, 0.0); // closed by the prefix of its end marker
            }},
    };
    run_cases(cases);
}

TEST(FizReader, LineBreaksDoNotChangeTheFields) {
    fiz_files files;
    auto const read_fixture = [&files](char const *name) {
        return files.read_text(
            test_support::read_file(std::filesystem::path(ZQ_TEST_DIR) / "fixtures" / (std::string(name) + ".fiz")));
    };
    auto const with_lf = read_fixture("line_breaks_lf");
    // Fixed values are checked on the LF file first; otherwise three files that all failed to read
    // would still agree with each other.
    EXPECT_EQ(with_lf.vehicle->L, 16.5);
    EXPECT_EQ(with_lf.vehicle->RList[1].R, 5.0);
    EXPECT_EQ(with_lf.vehicle->BrakePressureTable.at(1).PipePressure, 4.5);
    for (char const *twin : {"line_breaks_crlf", "line_breaks_no_final"}) {
        EXPECT_EQ(fiz_test::fields_text(*read_fixture(twin).vehicle), fiz_test::fields_text(*with_lf.vehicle)) << twin;
    }
}

// The line count runs one ahead after a line ended by LF; a CR LF break or the end of the input
// leaves it behind, which the reader catches up only where no blank line came between.
TEST(FizReader, ReportsTheSectionsFileLine) {
    fiz_files files;
    for (std::string const text : {"Param.\n\nParam. M=x\n", "Param.\nParam.\nParam. M=x", "Param.\r\nParam.\r\nParam. M=x\r\n", "/* a\n*/ Param.\nParam. M=x\n"}) {
        auto const r = files.read_text(text);
        EXPECT_TRUE(fiz_test::has_line(r.log, "Bad vehicle: value \"x\" of key \"M\" is not a number in file "
                                              "\"dynamic/t/x.fiz\" (line 3)"))
            << text;
    }
}

} // namespace
