// The PLC interpreter: an empty program, logic through the stack, timers in whole scan cycles,
// counters and the report of every faulty instruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics/plc_opcodes.h"
#include "physics/plc_program.h"
#include "tests/support/log_capture.h"

namespace {

using namespace plc_opcode;

plc_operand plain(int value) {
    return plc_operand{value, plc_operand_kind::plain, 0, 0};
}

TEST(PlcProgram, EmptyProgramChangesNothing) {
    test_support::log_capture capture;
    plc_program program("empty", 0.1, {plain(1), {1, plc_operand_kind::timer, 100, 0}}, {});
    program.update(10.0);
    EXPECT_EQ(program.operands()[0].value, 1);
    EXPECT_EQ(program.operands()[1].elapsed, 0) << "no scan, no timer";
    EXPECT_TRUE(capture.lines().empty());
}

TEST(PlcProgram, LogicThroughTheStack) {
    // out5 = (op1 and not op2) or (op3 and op4); out6 = not op1; set7 from op3; rst8 from op3
    std::vector<plc_operand> operands{plain(1), plain(0), plain(0), plain(1), plain(0), plain(1), plain(0), plain(1)};
    std::vector<plc_instruction> const code{
        {ld, 1, 0}, {ani, 2, 0}, {ld, 3, 0}, {and_, 4, 0}, {orb, 0, 0}, {out, 5, 0},
        {ldi, 1, 0}, {out, 6, 0},
        {ld, 3, 0}, {set, 7, 0}, {ld, 3, 0}, {rst, 8, 0}, {end, 0, 0},
    };
    plc_program program("logic", 0.1, operands, code);
    program.update(0.01);
    EXPECT_EQ(program.operands()[4].value, 1);
    EXPECT_EQ(program.operands()[5].value, 0);
    EXPECT_EQ(program.operands()[6].value, 0) << "set needs a non-zero top";
    EXPECT_EQ(program.operands()[7].value, 1) << "rst needs a non-zero top";

    operands[0].value = 0;
    operands[2].value = 1;
    plc_program second("logic", 0.1, operands, code);
    second.update(0.01);
    EXPECT_EQ(second.operands()[4].value, 1) << "the second branch";
    EXPECT_EQ(second.operands()[5].value, 1);
    EXPECT_EQ(second.operands()[6].value, 1);
    EXPECT_EQ(second.operands()[7].value, 0);
}

TEST(PlcProgram, TimerReadsZeroUntilItsPresetPassedInWholeCycles) {
    // op2 follows the timer op1, which op3 starts; preset 300 ms, cycle 0.125 s, steps of 1/32 s
    // (binary fractions, so that the cycles fall on exact steps)
    std::vector<plc_operand> operands{{0, plc_operand_kind::timer, 0, 0}, plain(0), plain(1)};
    std::vector<plc_instruction> const code{{ld, 3, 0}, {out, 1, 300}, {ld, 1, 0}, {out, 2, 0}};
    plc_program program("timer", 0.125, operands, code);
    int first_on = -1;
    for (int step = 1; step <= 60 && first_on < 0; ++step) {
        program.update(0.03125);
        if (program.operands()[1].value != 0) {
            first_on = step;
        }
    }
    // The first scan starts the timer; 125 ms pass per whole cycle of four steps: the third
    // cycle reaches the preset.
    EXPECT_EQ(first_on, 12);
    EXPECT_EQ(program.operands()[0].elapsed, 300);

    plc_program stalled("timer", 0.0, operands, code);
    for (int step = 0; step < 100; ++step) {
        stalled.update(0.01);
    }
    EXPECT_EQ(stalled.operands()[0].elapsed, 0) << "no cycle length, no time";
    EXPECT_EQ(stalled.operands()[1].value, 0);
}

TEST(PlcProgram, CounterCountsRisingInputsUpToItsPreset) {
    std::vector<plc_operand> operands{plain(1), {0, plc_operand_kind::counter, 0, 0}, plain(0)};
    std::vector<plc_instruction> const code{{ld, 1, 0}, {out, 2, 2}, {ld, 2, 0}, {out, 3, 0}};
    plc_program program("counter", 0.1, operands, code);
    program.update(0.01);
    EXPECT_EQ(program.operands()[1].elapsed, 1);
    EXPECT_EQ(program.operands()[2].value, 0);
    program.update(0.01);
    EXPECT_EQ(program.operands()[1].elapsed, 1) << "no new rising input";
}

TEST(PlcProgram, FaultyInstructionsAreReportedAndSkipped) {
    struct row {
        std::vector<plc_instruction> code;
        std::string message;
        int line;
    };
    std::vector<row> const rows{
        {{{and_, 1, 0}}, "attempted AND with empty accumulator", 1},
        {{{ani, 1, 0}}, "attempted ANI with empty accumulator", 1},
        {{{ld, 1, 0}, {anb, 0, 0}}, "attempted ANB with empty stack", 2},
        {{{or_, 1, 0}}, "attempted OR with empty accumulator", 1},
        {{{ori, 1, 0}}, "attempted ORI with empty accumulator", 1},
        {{{orb, 0, 0}}, "attempted ORB with empty stack", 1},
        {{{end, 0, 0}, {out, 1, 0}}, "attempted OUT with empty accumulator", 2},
        {{{set, 1, 0}}, "attempted SET with empty accumulator", 1},
        {{{rst, 1, 0}}, "attempted RST with empty accumulator", 1},
        {{{ld, 2, 0}}, "operand index out of range", 1},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.message);
        test_support::log_capture capture;
        auto code = r.code;
        code.push_back({ld, 1, 0}); // execution goes on after the fault
        code.push_back({out, 1, 0});
        plc_program program("test", 0.1, {plain(0)}, code);
        program.update(0.01);
        EXPECT_EQ(capture.count("Bad plc program: \"test\" " + r.message + " (line " + std::to_string(r.line) + ")"), 1u);
        EXPECT_EQ(capture.count_starting("Bad plc program"), 1u);
    }
}

} // namespace
